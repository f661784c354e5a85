// Lists the databases of a service-layer server and the tables of each.
//
//     list_tables <server URL> [user password [domain]]
//
// for example: list_tables http://127.0.0.1:8080/svc

#include <cstdio>
#include <exception>
#include <string>

#include "ExampleSupport.h"
#include "KXBrowseOperations.h"

using example::OpenSession;
using example::Succeeded;

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <server URL> [user password [domain]]\n", argv[0]);
        return 2;
    }
    SmartPtr<KXSession> session = OpenSession(argv[1], argc - 2, argv + 2, "list_tables example");
    if (!session)
        return 1;

    try {
        GetDatabaseImpl getDatabases(session.Get());
        GetDatabasesResponse databases;
        getDatabases.GetDatabases(&databases);
        if (!Succeeded(databases.GetServiceLayerResponse(), "GetDatabases"))
            return 1;

        GetTablesImpl getTables(session.Get());
        for (const SmartPtr<KXDatabase>& database : databases.AccessDatabases()) {
            std::printf("%s (%s)\n", database->GetName().c_str(), database->GetDBKey().c_str());
            SmartPtr<GetTables> request(new GetTables());
            request->SetDBKey(database->GetDBKey());
            GetTablesResponse tables;
            getTables.RequestTables(request, &tables);
            if (!Succeeded(tables.GetServiceLayerResponse(), "GetTables"))
                return 1;
            for (const SmartPtr<TableDetail>& table : tables.AccessTableDetails()) {
                SmartPtr<TableReference> reference = table->GetTableReference();
                if (reference)
                    std::printf("    %s\n", reference->GetTableName().c_str());
            }
        }
    } catch (const std::exception& e) {
        // The server answered with something that is not XML (a proxy page, say).
        std::fprintf(stderr, "call failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
