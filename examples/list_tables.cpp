// Lists the databases of a service-layer server and the tables of each.
//
//     list_tables <server URL> [user password [domain]]
//
// for example: list_tables http://127.0.0.1:8080/svc

#include <cstdio>
#include <string>

#include "ExampleSupport.h"
#include "KXBrowseOperations.h"

using example::Called;
using example::OpenSession;

int main(int argc, char** argv)
{
    // Argument counts 2, 4 and 5 mean zero, two or three credentials; argc 5 passes user, password
    // and domain.
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <server URL> [user password [domain]]\n", argv[0]);
        return 2;
    }
    SmartPtr<KXSession> session = OpenSession(argv[1], argc - 2, argv + 2, "list_tables example");
    if (!session)
        return 1;

    GetDatabaseImpl getDatabases(session.Get());
    GetDatabasesResponse databases;
    // Without the database list there is nothing to walk, so the program ends with 1.
    if (!Called(databases, "GetDatabases", [&] { getDatabases.GetDatabases(&databases); }))
        return 1;

    GetTablesImpl getTables(session.Get());
    for (const SmartPtr<KXDatabase>& database : databases.AccessDatabases()) {
        std::printf("%s (%s)\n", database->GetName().c_str(), database->GetDBKey().c_str());
        // Each database gets its own request, keyed by that database.
        SmartPtr<GetTables> request(new GetTables());
        request->SetDBKey(database->GetDBKey());
        GetTablesResponse tables;
        // A failed call ends the program, so later databases go unlisted.
        if (!Called(tables, "GetTables", [&] { getTables.RequestTables(request, &tables); }))
            return 1;
        for (const SmartPtr<TableDetail>& table : tables.AccessTableDetails()) {
            SmartPtr<TableReference> reference = table->GetTableReference();
            // Table details without a reference are skipped instead of printing an empty name.
            if (reference)
                std::printf("    %s\n", reference->GetTableName().c_str());
        }
    }
    return 0;
}
