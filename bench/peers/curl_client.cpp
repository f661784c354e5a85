// The exchange written by hand: libcurl posts the envelope the toolkit
// sends, pugixml parses the answer in place, and the answer is read into
// plain structures (the exported values into one vector per kind).

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "peers.h"

namespace peers {
namespace {

// ---- what the answers are read into

struct Table {
    int identity = 0;
    std::string guid;
    std::string name;
    std::string dbKey;
};

struct PointValue {
    std::vector<double> points;
    std::string unit;
    bool estimated = false;
};

struct RangeValue {
    double low = 0;
    double high = 0;
    std::string unit;
    bool estimated = false;
};

struct DiscreteChoice {
    int order = 0;
    std::string text;
};

struct HyperlinkValue {
    std::string display;
    std::string address;
    std::string description;
};

struct TabularCell {
    std::string text;   // a text cell
    PointValue point;   // a point cell
    bool isPoint = false;
};

struct TabularRow {
    int identity = 0;
    std::vector<TabularCell> cells;
};

struct TabularValue {
    std::vector<std::string> columns;
    std::vector<TabularRow> rows;
};

// One exported value: its attribute, its kind and where it sits in the
// vector of that kind.
struct ExportedValue {
    std::string attribute;
    int identity = 0;
    Kind kind = kKinds;
    std::size_t index = 0;
};

struct ExportedRecord {
    std::string dbKey;
    int identity = 0;
    std::vector<ExportedValue> values;
};

struct ExportAnswer {
    std::vector<ExportedRecord> records;
    std::vector<PointValue> points;
    std::vector<RangeValue> ranges;
    std::vector<int> integers;
    std::vector<bool> logicals;
    std::vector<std::vector<DiscreteChoice>> discretes;
    std::vector<std::string> shortTexts;
    std::vector<std::string> longTexts;
    std::vector<std::string> dates;
    std::vector<HyperlinkValue> hyperlinks;
    std::vector<TabularValue> tabulars;
};

// ---- reading

double Number(pugi::xml_node node)
{
    return std::strtod(node.child_value(), nullptr);
}

int Integer(pugi::xml_node node)
{
    return static_cast<int>(std::strtol(node.child_value(), nullptr, 10));
}

bool Flag(pugi::xml_node node)
{
    return !std::strcmp(node.child_value(), "true");
}

PointValue ReadPoint(pugi::xml_node element)
{
    PointValue point;
    for (pugi::xml_node value : element.children("Point"))
        point.points.push_back(Number(value.child("Value")));
    point.unit = element.child_value("UnitSymbol");
    point.estimated = Flag(element.child("Estimated"));
    return point;
}

TabularValue ReadTabular(pugi::xml_node element)
{
    TabularValue table;
    for (pugi::xml_node column : element.child("columns").children("column"))
        table.columns.emplace_back(column.child_value());
    for (pugi::xml_node row : element.child("rows").children("row")) {
        table.rows.emplace_back();
        TabularRow& read = table.rows.back();
        read.identity = row.attribute("identity").as_int();
        for (pugi::xml_node cell : row.child("Cells").children("TabularDataCell")) {
            read.cells.emplace_back();
            const pugi::xml_node content = cell.first_child();
            if (!std::strcmp(content.name(), "Point")) {
                read.cells.back().point = ReadPoint(content);
                read.cells.back().isPoint = true;
            } else {
                read.cells.back().text = content.child_value();
            }
        }
    }
    return table;
}

// Reads one value element into the vector of its kind; leaves the value
// without a kind for an element of no known kind.
void ReadValue(pugi::xml_node element, ExportAnswer& out, ExportedValue& value)
{
    const char* name = element.name();
    auto place = [&value](Kind kind, std::size_t size) {
        value.kind = kind;
        value.index = size;
    };
    if (!std::strcmp(name, "PointDataValue")) {
        place(kPoint, out.points.size());
        out.points.push_back(ReadPoint(element));
    } else if (!std::strcmp(name, "RangeDataValue")) {
        place(kRange, out.ranges.size());
        out.ranges.push_back({Number(element.child("LowValue")), Number(element.child("HighValue")),
                              element.child_value("UnitSymbol"), Flag(element.child("Estimated"))});
    } else if (!std::strcmp(name, "IntegerDataValue")) {
        place(kInteger, out.integers.size());
        out.integers.push_back(Integer(element));
    } else if (!std::strcmp(name, "LogicalDataValue")) {
        place(kLogical, out.logicals.size());
        out.logicals.push_back(Flag(element));
    } else if (!std::strcmp(name, "DiscreteDataValue")) {
        place(kDiscrete, out.discretes.size());
        out.discretes.emplace_back();
        for (pugi::xml_node choice : element.children("Discrete"))
            out.discretes.back().push_back({choice.attribute("order").as_int(), choice.child_value()});
    } else if (!std::strcmp(name, "ShortTextDataValue")) {
        place(kShortText, out.shortTexts.size());
        out.shortTexts.emplace_back(element.child_value());
    } else if (!std::strcmp(name, "LongTextDataValue")) {
        place(kLongText, out.longTexts.size());
        out.longTexts.emplace_back(element.child_value());
    } else if (!std::strcmp(name, "DateDataValue")) {
        place(kDate, out.dates.size());
        out.dates.emplace_back(element.child_value());
    } else if (!std::strcmp(name, "HyperlinkDataValue")) {
        place(kHyperlink, out.hyperlinks.size());
        out.hyperlinks.push_back({element.attribute("display").value(), element.child_value("Value"),
                                  element.child_value("Description")});
    } else if (!std::strcmp(name, "TabularDataValue")) {
        place(kTabular, out.tabulars.size());
        out.tabulars.push_back(ReadTabular(element));
    }
}

void ReadExport(pugi::xml_node results, ExportAnswer& out)
{
    for (pugi::xml_node data : results.children("recordData")) {
        out.records.emplace_back();
        ExportedRecord& record = out.records.back();
        const pugi::xml_node reference = data.child("record");
        record.dbKey = reference.child_value("dbKey");
        record.identity = Integer(reference.child("identity").child("recordHistoryIdentity"));
        for (pugi::xml_node item : data.child("attributeValues").children("attributeValue")) {
            ExportedValue value;
            for (pugi::xml_node child : item.children()) {
                const char* name = child.name();
                if (!std::strcmp(name, "AttributeName"))
                    value.attribute = child.child_value();
                else if (!std::strcmp(name, "AttributeIdentity"))
                    value.identity = Integer(child);
                else
                    ReadValue(child, out, value);
            }
            if (value.kind != kKinds)
                record.values.push_back(std::move(value));
        }
    }
}

// ---- summing up

void AddPoint(const PointValue& point, Summary& summary)
{
    for (double number : point.points)
        summary.numbers += number;
    summary.texts += point.unit.size();
}

void AddValue(const ExportAnswer& read, const ExportedValue& value, Summary& summary)
{
    summary.numbers += value.identity;
    summary.texts += value.attribute.size();
    ++summary.values;
    ++summary.kinds[value.kind];
    switch (value.kind) {
    case kPoint:
        AddPoint(read.points[value.index], summary);
        summary.trues += read.points[value.index].estimated;
        break;
    case kRange:
        summary.numbers += read.ranges[value.index].low + read.ranges[value.index].high;
        summary.texts += read.ranges[value.index].unit.size();
        summary.trues += read.ranges[value.index].estimated;
        break;
    case kInteger:
        summary.numbers += read.integers[value.index];
        break;
    case kLogical:
        summary.trues += read.logicals[value.index];
        break;
    case kDiscrete:
        for (const DiscreteChoice& choice : read.discretes[value.index]) {
            summary.numbers += choice.order;
            summary.texts += choice.text.size();
        }
        break;
    case kShortText:
        summary.texts += read.shortTexts[value.index].size();
        break;
    case kLongText:
        summary.texts += read.longTexts[value.index].size();
        break;
    case kDate:
        summary.numbers += DateSeconds(read.dates[value.index]);
        break;
    case kHyperlink:
        summary.texts += read.hyperlinks[value.index].address.size() + read.hyperlinks[value.index].description.size();
        break;
    case kTabular:
        for (const std::string& column : read.tabulars[value.index].columns)
            summary.texts += column.size();
        for (const TabularRow& row : read.tabulars[value.index].rows) {
            summary.numbers += row.identity;
            for (const TabularCell& cell : row.cells) {
                if (cell.isPoint)
                    AddPoint(cell.point, summary);
                else
                    summary.texts += cell.text.size();
            }
        }
        break;
    case kKinds:
        break;
    }
}

// ---- the exchange

const char* const kEnvelopeStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
    "xmlns:hbt=\"http://schemas.holvex.example/KXServiceLayer/16/01/HolvexBaseTypes\" "
    "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:header=\"http://schemas.holvex.example/KXServiceLayer/headers\" ";

size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

class CurlClient : public Client {
public:
    CurlClient(const std::string& base, const Row& row)
        : m_curl(curl_easy_init()),
          m_url(base + ServicePath(row.operation)),
          m_row(row)
    {
        m_headers = curl_slist_append(m_headers, "Accept: text/xml");
        m_headers = curl_slist_append(m_headers, "Content-Type: text/xml;charset=UTF-8");
        m_headers = curl_slist_append(m_headers, ("SOAPAction: " + SoapAction(row.operation)).c_str());
        // Bodies past 1 KiB would wait for a "100 Continue" first.
        m_headers = curl_slist_append(m_headers, "Expect:");
        curl_easy_setopt(m_curl, CURLOPT_URL, m_url.c_str());
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_answer);
        for (int i = 0; i < row.items; ++i)
            m_records.push_back(kFirstRecord + i);
    }
    ~CurlClient() override
    {
        curl_slist_free_all(m_headers);
        curl_easy_cleanup(m_curl);
    }

    bool Call(Summary* summary) override
    {
        BuildEnvelope();
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, m_envelope.c_str());
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(m_envelope.size()));
        m_answer.clear();
        long status = 0;
        if (curl_easy_perform(m_curl) != CURLE_OK ||
            curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
            return false;
        pugi::xml_document document;
        if (!document.load_buffer_inplace(&m_answer[0], m_answer.size()))
            return false;
        const pugi::xml_node body = document.child("s:Envelope").child("s:Body");
        return m_row.operation == Operation::GetTables ? Tables(body, summary) : Export(body, summary);
    }

private:
    void BuildEnvelope()
    {
        m_envelope = kEnvelopeStart;
        if (m_row.operation == Operation::GetTables) {
            m_envelope += "xmlns:brow=\"" + kBase + "16/01/Browse\"><soapenv:Header/><soapenv:Body><brow:GetTables>"
                          "<brow:dbKey>";
            m_envelope += m_row.dbKey;
            m_envelope += "</brow:dbKey></brow:GetTables></soapenv:Body></soapenv:Envelope>";
            return;
        }
        m_envelope += "xmlns:exp=\"" + kBase + "16/01/DataExport\"><soapenv:Header/><soapenv:Body>"
                      "<exp:GetRecordAttributesByRef>";
        for (int identity : m_records) {
            m_envelope += "<exp:recordReference><hbt:dbKey>";
            m_envelope += m_row.dbKey;
            m_envelope += "</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>";
            m_envelope += std::to_string(identity);
            m_envelope += "</hbt:recordHistoryIdentity></hbt:identity></exp:recordReference>";
        }
        m_envelope += "<exp:populateGUIDs>false</exp:populateGUIDs><exp:useFallback>false</exp:useFallback>"
                      "<exp:binaryDataRepresentation>URL</exp:binaryDataRepresentation>"
                      "</exp:GetRecordAttributesByRef></soapenv:Body></soapenv:Envelope>";
    }

    bool Tables(pugi::xml_node body, Summary* summary) const
    {
        std::vector<Table> tables;
        for (pugi::xml_node table :
             body.child("GetTablesResponse").child("tableDetails").children("table")) {
            const pugi::xml_node reference = table.child("table");
            tables.push_back({Integer(reference.child("tableIdentity")), reference.child_value("tableGUID"),
                              reference.child_value("tableName"), reference.child_value("dbKey")});
        }
        if (summary) {
            summary->items = tables.size();
            for (const Table& table : tables) {
                summary->numbers += table.identity;
                summary->texts += table.name.size() + table.guid.size() + table.dbKey.size();
            }
        }
        return tables.size() == static_cast<std::size_t>(m_row.items);
    }

    bool Export(pugi::xml_node body, Summary* summary) const
    {
        ExportAnswer read;
        ReadExport(body.child("GetRecordAttributesByRefResponse").child("results"), read);
        std::size_t values = 0;
        for (const ExportedRecord& record : read.records)
            values += record.values.size();
        if (summary) {
            summary->items = read.records.size();
            for (const ExportedRecord& record : read.records) {
                summary->numbers += record.identity;
                summary->texts += record.dbKey.size();
                for (const ExportedValue& value : record.values)
                    AddValue(read, value, *summary);
            }
        }
        return read.records.size() == static_cast<std::size_t>(m_row.items) &&
               values == read.records.size() * kValuesPerRecord;
    }

    CURL* m_curl;
    curl_slist* m_headers = nullptr;
    std::string m_url;
    const Row& m_row;
    std::vector<int> m_records;
    std::string m_envelope;
    std::string m_answer;
};

}  // namespace

std::unique_ptr<Client> MakeCurlClient(const std::string& base, const Row& row)
{
    return std::make_unique<CurlClient>(base, row);
}

}  // namespace peers
