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

// Value kinds of the export answer, in the order the summary counts them and
// answers.py takes them in turn.
enum Kind {
    kPoint,
    kRange,
    kInteger,
    kLogical,
    kDiscrete,
    kShortText,
    kLongText,
    kDate,
    kHyperlink,
    kTabular,
    kPicture,
    kFile,
    kSeries,
    kGridded,
    kKinds
};

// One row; `name` is also the path of the service base address under which
// nginx serves the row's answer (answers.py writes the same rows).
struct Row {
    const char* name;
    Operation operation;
    const char* dbKey;
    int items;   // tables listed, or records exported
    int values;  // exported values
};

constexpr int kExportRecords = 500;
constexpr int kValuesPerRecord = 20;
constexpr int kExportValues = kExportRecords * kValuesPerRecord;
constexpr int kFirstRecord = 1001;
constexpr const char* kExportDBKey = "Sample_Alloys";

// The export answer with `values` of its values: all of them, one kind's or none.
constexpr Row ExportRow(const char* name, int values)
{
    return {name, Operation::GetRecordAttributesByRef, kExportDBKey, kExportRecords, values};
}

// The kinds take turns, so the first kExportValues % kKinds of them have one value more.
constexpr int KindValues(Kind kind)
{
    return (kExportValues - kind + kKinds - 1) / kKinds;
}

constexpr Row kRows[] = {
    {"tables3", Operation::GetTables, "Sample_Alloys", 3, 0},
    {"tables1k", Operation::GetTables, "Bench_Data", 1000, 0},
    {"tables20m", Operation::GetTables, "Bench_Data", 102000, 0},
    ExportRow("export10k", kExportValues),
};

// The breakdown of export10k: each kind's values alone in the same records,
// timed beside the records without values.
constexpr Row kRecordsRow = ExportRow("export-none", 0);
constexpr Row kKindRows[kKinds] = {
    ExportRow("export-point", KindValues(kPoint)),
    ExportRow("export-range", KindValues(kRange)),
    ExportRow("export-integer", KindValues(kInteger)),
    ExportRow("export-logical", KindValues(kLogical)),
    ExportRow("export-discrete", KindValues(kDiscrete)),
    ExportRow("export-shorttext", KindValues(kShortText)),
    ExportRow("export-longtext", KindValues(kLongText)),
    ExportRow("export-date", KindValues(kDate)),
    ExportRow("export-hyperlink", KindValues(kHyperlink)),
    ExportRow("export-tabular", KindValues(kTabular)),
    ExportRow("export-picture", KindValues(kPicture)),
    ExportRow("export-file", KindValues(kFile)),
    ExportRow("export-series", KindValues(kSeries)),
    ExportRow("export-gridded", KindValues(kGridded)),
};

// What a client read, in figures every client can compute from its own
// data: equal summaries show the three read the same answer alike. Every
// number, text and flag a client reads goes through Number, Text or Flag,
// so that a field one client leaves out shows in `fields` even where its
// number is too small to show in the sum.
struct Summary {
    std::size_t items = 0;  // tables, or exported records
    std::size_t values = 0;
    std::array<std::size_t, kKinds> kinds{};
    std::size_t fields = 0;
    std::size_t trues = 0;
    double numbers = 0;     // identities, numbers, orders, dates (seconds), enumerations
    std::size_t texts = 0;  // bytes of names, GUIDs, texts, unit symbols, addresses

    void Number(double number)
    {
        numbers += number;
        ++fields;
    }
    void Text(std::size_t bytes)
    {
        texts += bytes;
        ++fields;
    }
    void Text(const std::string& text) { Text(text.size()); }
    void Flag(bool flag)
    {
        trues += flag;
        ++fields;
    }

    bool SameAs(const Summary& other) const;
    std::string Text() const;
};

// Seconds since 1970 of an xs:dateTime in UTC ("2021-03-04T00:00:00Z").
double DateSeconds(const std::string& text);

// The numbers the toolkit's typed values give these texts; null for a
// missing attribute. A series without a decoration draws markers (1), a
// grid has none (3).
int DisplayNumber(const char* text);
int DecorationNumber(const char* text, int missing);
int ColumnTypeNumber(const char* text);

const std::string kBase = "http://schemas.holvex.example/KXServiceLayer/";
std::string SoapAction(Operation operation);
// "/Browse.svc" or "/DataExport.svc", past the service base address.
const char* ServicePath(Operation operation);

// One client bound to one row: Call makes one call and drops its result;
// false when the call failed or read other than the row's items and values.
// With a summary, it also sums up what it read.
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
