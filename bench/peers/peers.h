#pragma once

// The peer benchmark: one call per row through three clients (the toolkit's
// typed call, a gSOAP client generated from peers.wsdl, libcurl with pugixml
// by hand), against one nginx serving the canned answers of answers.py.

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace peers {

enum class Operation { GetTables, GetRecordAttributesByRef };

// One row; `name` is also the path of the service base address under which
// nginx serves the row's answer (answers.py writes the same rows).
struct Row {
    const char* name;
    Operation operation;
    const char* dbKey;
    int items;  // tables listed, or records exported
};

constexpr int kExportRecords = 500;
constexpr int kValuesPerRecord = 20;
constexpr int kFirstRecord = 1001;
constexpr const char* kExportDBKey = "Sample_Alloys";

constexpr Row kRows[] = {
    {"tables3", Operation::GetTables, "Sample_Alloys", 3},
    {"tables1k", Operation::GetTables, "Bench_Data", 1000},
    {"tables20m", Operation::GetTables, "Bench_Data", 102000},
    {"export10k", Operation::GetRecordAttributesByRef, kExportDBKey, kExportRecords},
};

// Value kinds of the export row, in the order the summary counts them.
enum Kind { kPoint, kRange, kInteger, kLogical, kDiscrete, kShortText, kLongText, kDate, kHyperlink, kTabular, kKinds };

// What a client read, in figures every client can compute from its own
// data: equal summaries show the three read the same answer alike.
struct Summary {
    std::size_t items = 0;  // tables, or exported records
    std::size_t values = 0;
    std::array<std::size_t, kKinds> kinds{};
    std::size_t trues = 0;
    double numbers = 0;      // identities, point values, range bounds, integers, orders, dates (seconds)
    std::size_t texts = 0;   // bytes of names, GUIDs, texts, unit symbols, link addresses and descriptions

    bool SameAs(const Summary& other) const;
    std::string Text() const;
};

// Seconds since 1970 of an xs:dateTime in UTC ("2021-03-04T00:00:00Z").
double DateSeconds(const std::string& text);

const std::string kBase = "http://schemas.holvex.example/KXServiceLayer/";
std::string SoapAction(Operation operation);
// "/Browse.svc" or "/DataExport.svc", past the service base address.
const char* ServicePath(Operation operation);

// One client bound to one row: Call makes one call and drops its result;
// false when the call failed or read other than the row's items. With a
// summary, it also sums up what it read.
class Client {
public:
    virtual ~Client() = default;
    virtual bool Call(Summary* summary) = 0;
};

// `base` is the row's service base address (http://127.0.0.1:<port>/<row>).
std::unique_ptr<Client> MakeToolkitClient(const std::string& base, const Row& row);
std::unique_ptr<Client> MakeGsoapClient(const std::string& base, const Row& row);
std::unique_ptr<Client> MakeCurlClient(const std::string& base, const Row& row);

}  // namespace peers
