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

struct ParameterReference {
    std::string dbKey;
    int identity = 0;
    std::string name;
};

struct Unit {
    std::string name;
    std::string symbol;
};

struct Parameter {
    ParameterReference reference;
    std::string name;
    Unit unit;
};

struct ParameterValue {
    bool numeric = false;
    double number = 0;
    std::string text;
};

struct ParameterWithValue {
    ParameterReference parameter;
    ParameterValue value;
};

struct Constraint {
    ParameterReference parameter;
    ParameterValue value;
    std::string label;
};

struct PointAt {
    double value = 0;
    std::vector<ParameterWithValue> parameters;
};

struct PointValue {
    bool estimated = false;
    std::string unit;
    std::vector<Parameter> parameters;
    std::vector<PointAt> points;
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
    int display = 0;
    std::string address;
    std::string description;
};

struct TabularColumn {
    std::string name;
    int type = 0;
};

struct TabularCell {
    // kKinds serves as "no kind". A cell whose content is not ShortText, Range or Point keeps it,
    // and AddTabular then adds nothing for that cell.
    Kind kind = kKinds;  // kShortText, kRange or kPoint
    std::string text;
    RangeValue range;
    PointValue point;
};

struct TabularRow {
    int identity = 0;
    std::vector<TabularCell> cells;
};

struct TabularValue {
    std::vector<TabularColumn> columns;
    std::vector<TabularRow> rows;
};

// A picture or a file: the answers give addresses, as the request asks.
struct BinaryValue {
    std::string contentType;
    std::string url;
    std::string fileName;
    std::string description;
};

// A datum of a series, or a value of a grid: one number, or a low and a high one.
struct FunctionalDatum {
    ParameterValue x;  // of a series
    std::vector<Constraint> constraints;  // of a grid
    bool estimated = false;
    // When set, low and high hold the datum and value is unused; otherwise value holds it.
    bool isRange = false;
    double value = 0;
    double low = 0;
    double high = 0;
};

struct Series {
    // The defaults 1 here and 3 in FunctionalValue are the same fallbacks that ReadSeries and
    // ReadGridded pass to DecorationNumber.
    int decoration = 1;
    std::vector<Constraint> constraints;
    std::vector<FunctionalDatum> data;
};

struct FunctionalValue {
    std::vector<Parameter> parameters;
    Unit unit;
    int decoration = 3;
    bool hideGraph = false;          // of a series value
    bool logarithmicYAxis = false;   // of a series value
    std::vector<Series> series;      // of a series value
    std::vector<FunctionalDatum> grid;  // of a gridded value
    // Always true for a series value. For a gridded value it is true only when a
    // DefaultXAxisParameter is present.
    bool hasAxis = false;
    Parameter axis;
};

// One exported value: its attribute, its kind and where it sits in the
// vector of that kind.
struct ExportedValue {
    std::string attribute;
    int identity = 0;
    // Stays kKinds until ReadValue recognizes the element, and ReadExport drops any value still at
    // kKinds.
    Kind kind = kKinds;
    // Position in ExportAnswer's vector for `kind`: the third point value read has kind kPoint and
    // index 2 in `points`.
    std::size_t index = 0;
};

struct ExportedRecord {
    std::string dbKey;
    int identity = 0;
    std::vector<ExportedValue> values;
};

// Each kind's values are stored in a vector of their own, in reading order, and records refer to
// them by kind and index.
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
    std::vector<BinaryValue> pictures;
    std::vector<BinaryValue> files;
    std::vector<FunctionalValue> series;
    std::vector<FunctionalValue> grids;
};

// ---- reading

double Number(pugi::xml_node node)
{
    // A missing node has empty text, which strtod reads as 0.
    return std::strtod(node.child_value(), nullptr);
}

int Integer(pugi::xml_node node)
{
    return static_cast<int>(std::strtol(node.child_value(), nullptr, 10));
}

bool Flag(const char* text)
{
    // Only the exact text "true" counts as true; "True", "1" and empty text all give false.
    return !std::strcmp(text, "true");
}

bool Flag(pugi::xml_node node)
{
    return Flag(node.child_value());
}

// The value of an attribute present, or null.
const char* AttributeText(pugi::xml_node node, const char* name)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    // Returns null for an absent attribute, so the function it is passed to can tell that case
    // from an empty value.
    return attribute ? attribute.value() : nullptr;
}

// Whether the xsi:type of the node names `type`, whatever prefixes either carries.
bool TypeIs(pugi::xml_node node, const char* type)
{
    // Only attributes with a prefixed name whose local part is "type" are considered, and the
    // first such attribute decides. Its value is compared after any prefix, so
    // xsi:type="hbt:NumericParameterValue" matches "NumericParameterValue".
    for (pugi::xml_attribute attribute : node.attributes()) {
        const char* name = std::strchr(attribute.name(), ':');
        if (!name || std::strcmp(name + 1, "type") != 0)
            continue;
        const char* value = std::strchr(attribute.value(), ':');
        return !std::strcmp(value ? value + 1 : attribute.value(), type);
    }
    return false;
}

ParameterReference ReadReference(pugi::xml_node element)
{
    // The braced initialization follows ParameterReference's member order: dbKey, identity, name.
    return {element.child_value("dbKey"), Integer(element.child("parameterIdentity")), element.child_value("name")};
}

Unit ReadUnit(pugi::xml_node element)
{
    return {element.child_value("UnitName"), element.child_value("UnitSymbol")};
}

Parameter ReadParameter(pugi::xml_node element)
{
    return {ReadReference(element.child("ParameterReference")), element.child_value("Name"),
            ReadUnit(element.child("Unit"))};
}

// Reads every Parameter child of a Parameters element; an absent element gives an empty list.
std::vector<Parameter> ReadParameters(pugi::xml_node element)
{
    std::vector<Parameter> parameters;
    for (pugi::xml_node parameter : element.children("Parameter"))
        parameters.push_back(ReadParameter(parameter));
    return parameters;
}

// A numeric value keeps its number and an empty text. Any other value keeps the Value text and the
// number 0.
ParameterValue ReadParameterValue(pugi::xml_node element)
{
    ParameterValue value;
    value.numeric = TypeIs(element, "NumericParameterValue");
    if (value.numeric)
        value.number = Number(element.child("Value"));
    else
        value.text = element.child_value("Value");
    return value;
}

// Each constraint keeps its parameter reference, its value and its label, in document order.
std::vector<Constraint> ReadConstraints(pugi::xml_node element)
{
    std::vector<Constraint> constraints;
    for (pugi::xml_node constraint : element.children("Constraint"))
        constraints.push_back({ReadReference(constraint.child("Parameter")),
                               ReadParameterValue(constraint.child("ParameterValue")),
                               constraint.child_value("Label")});
    return constraints;
}

PointValue ReadPoint(pugi::xml_node element)
{
    PointValue point;
    point.estimated = Flag(element.child("Estimated"));
    point.unit = element.child_value("UnitSymbol");
    point.parameters = ReadParameters(element.child("Parameters"));
    // One PointAt per Point child, each carrying its own parameter values.
    for (pugi::xml_node value : element.children("Point")) {
        point.points.emplace_back();
        PointAt& at = point.points.back();
        at.value = Number(value.child("Value"));
        for (pugi::xml_node parameter : value.child("ValueParameters").children("ParameterWithValue"))
            at.parameters.push_back(
                {ReadReference(parameter.child("Parameter")), ReadParameterValue(parameter.child("ParameterValue"))});
    }
    return point;
}

RangeValue ReadRange(pugi::xml_node element)
{
    // The initializer order matches RangeValue: low, high, unit, estimated.
    return {Number(element.child("LowValue")), Number(element.child("HighValue")), element.child_value("UnitSymbol"),
            Flag(element.child("Estimated"))};
}

TabularValue ReadTabular(pugi::xml_node element)
{
    TabularValue table;
    for (pugi::xml_node column : element.child("columns").children("column"))
        table.columns.push_back({column.child_value(), ColumnTypeNumber(AttributeText(column, "columnType"))});
    for (pugi::xml_node row : element.child("rows").children("row")) {
        table.rows.emplace_back();
        TabularRow& read = table.rows.back();
        read.identity = row.attribute("identity").as_int();
        for (pugi::xml_node cell : row.child("Cells").children("TabularDataCell")) {
            read.cells.emplace_back();
            TabularCell& into = read.cells.back();
            // Only the first child decides the cell's kind; any later children are ignored.
            const pugi::xml_node content = cell.first_child();
            if (!std::strcmp(content.name(), "ShortText")) {
                into.kind = kShortText;
                into.text = content.child_value();
            } else if (!std::strcmp(content.name(), "Range")) {
                into.kind = kRange;
                into.range = ReadRange(content);
            } else if (!std::strcmp(content.name(), "Point")) {
                into.kind = kPoint;
                into.point = ReadPoint(content);
            }
        }
    }
    return table;
}

// Pictures and files are read the same way. Any field the element lacks reads as empty text.
BinaryValue ReadBinary(pugi::xml_node element)
{
    return {element.child_value("contentType"), element.child_value("URL"), element.child_value("fileName"),
            element.child_value("description")};
}

// The estimated flag and the number of a series datum or a value of a grid,
// or its low and high numbers when its type is `rangeType`.
void ReadNumbers(pugi::xml_node element, const char* rangeType, const char* value, const char* low, const char* high,
                 FunctionalDatum& into)
{
    // A grid Value typed FloatFunctionalRangedValue reads Low and High into low and high. A series
    // XYPoint typed XYRange reads LowerY and UpperY. Any other type reads the single number named
    // by `value`.
    into.estimated = Flag(element.child("Estimated"));
    into.isRange = TypeIs(element, rangeType);
    if (into.isRange) {
        into.low = Number(element.child(low));
        into.high = Number(element.child(high));
    } else {
        into.value = Number(element.child(value));
    }
}

// Reads the parameters and unit that both functional kinds share; ReadSeries and ReadGridded add
// the rest.
FunctionalValue ReadFunctional(pugi::xml_node element)
{
    FunctionalValue functional;
    functional.parameters = ReadParameters(element.child("Parameters"));
    functional.unit = ReadUnit(element.child("Unit"));
    return functional;
}

FunctionalValue ReadSeries(pugi::xml_node element)
{
    FunctionalValue functional = ReadFunctional(element);
    const pugi::xml_node graph = element.child("Graph");
    // A missing graph attribute has empty text, so its flag reads as false.
    functional.hideGraph = Flag(graph.attribute("HideGraph").value());
    functional.logarithmicYAxis = Flag(graph.attribute("LogarithmicYAxis").value());
    for (pugi::xml_node series : graph.children("Series")) {
        functional.series.emplace_back();
        Series& read = functional.series.back();
        read.decoration = DecorationNumber(AttributeText(series, "decoration"), 1);
        read.constraints = ReadConstraints(series.child("Constraints"));
        for (pugi::xml_node datum : series.child("XYPoints").children("XYPoint")) {
            read.data.emplace_back();
            FunctionalDatum& into = read.data.back();
            into.x = ReadParameterValue(datum.child("X"));
            ReadNumbers(datum, "XYRange", "Y", "LowerY", "UpperY", into);
        }
    }
    // A series always reports an axis. A missing XAxisParameter gives one with empty texts and
    // identity 0.
    functional.hasAxis = true;
    functional.axis = ReadParameter(graph.child("XAxisParameter"));
    return functional;
}

FunctionalValue ReadGridded(pugi::xml_node element)
{
    FunctionalValue functional = ReadFunctional(element);
    functional.decoration = DecorationNumber(AttributeText(element, "decoration"), 3);
    for (pugi::xml_node value : element.child("Values").children("Value")) {
        functional.grid.emplace_back();
        FunctionalDatum& into = functional.grid.back();
        into.constraints = ReadConstraints(value.child("Constraints"));
        ReadNumbers(value, "FloatFunctionalRangedValue", "Value", "Low", "High", into);
    }
    const pugi::xml_node axis = element.child("DefaultXAxisParameter");
    // A pugixml node converts to false when absent, so the axis is read only if it is present.
    functional.hasAxis = axis;
    if (axis)
        functional.axis = ReadParameter(axis);
    return functional;
}

// Reads one value element into the vector of its kind; leaves the value
// without a kind for an element of no known kind.
void ReadValue(pugi::xml_node element, ExportAnswer& out, ExportedValue& value)
{
    const char* name = element.name();
    // Records the kind and the vector's size before the push; that size is the index the new
    // element will take.
    auto place = [&value](Kind kind, std::size_t size) {
        value.kind = kind;
        value.index = size;
    };
    // Names are compared in turn, and an unknown name leaves `value` untouched.
    if (!std::strcmp(name, "PointDataValue")) {
        place(kPoint, out.points.size());
        out.points.push_back(ReadPoint(element));
    } else if (!std::strcmp(name, "RangeDataValue")) {
        place(kRange, out.ranges.size());
        out.ranges.push_back(ReadRange(element));
    } else if (!std::strcmp(name, "IntegerDataValue")) {
        place(kInteger, out.integers.size());
        out.integers.push_back(Integer(element));
    } else if (!std::strcmp(name, "LogicalDataValue")) {
        place(kLogical, out.logicals.size());
        out.logicals.push_back(Flag(element));
    } else if (!std::strcmp(name, "DiscreteDataValue")) {
        place(kDiscrete, out.discretes.size());
        out.discretes.emplace_back();
        // Each choice keeps its order attribute (0 when absent) and its text.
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
        out.hyperlinks.push_back({DisplayNumber(AttributeText(element, "display")), element.child_value("Value"),
                                  element.child_value("Description")});
    } else if (!std::strcmp(name, "TabularDataValue")) {
        place(kTabular, out.tabulars.size());
        out.tabulars.push_back(ReadTabular(element));
    } else if (!std::strcmp(name, "PictureDataValue")) {
        place(kPicture, out.pictures.size());
        out.pictures.push_back(ReadBinary(element));
    } else if (!std::strcmp(name, "FileDataValue")) {
        place(kFile, out.files.size());
        out.files.push_back(ReadBinary(element));
    } else if (!std::strcmp(name, "FloatFunctionalSeriesDataValue")) {
        place(kSeries, out.series.size());
        out.series.push_back(ReadSeries(element));
    } else if (!std::strcmp(name, "FloatFunctionalGriddedDataValue")) {
        place(kGridded, out.grids.size());
        out.grids.push_back(ReadGridded(element));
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
            // A fresh value per attributeValue. Its name and identity may come before or after the
            // value element.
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
            // Items without a recognized value element are left out, so they count neither toward
            // the values checked in Export nor in the summary.
            if (value.kind != kKinds)
                record.values.push_back(std::move(value));
        }
    }
}

// ---- summing up

void AddReference(const ParameterReference& reference, Summary& summary)
{
    // The order of calls is the order in which items enter the summary, and each Add function
    // feeds its fields in a fixed order.
    summary.Text(reference.dbKey);
    summary.Number(reference.identity);
    summary.Text(reference.name);
}

void AddUnit(const Unit& unit, Summary& summary)
{
    summary.Text(unit.name);
    summary.Text(unit.symbol);
}

void AddParameter(const Parameter& parameter, Summary& summary)
{
    AddReference(parameter.reference, summary);
    summary.Text(parameter.name);
    AddUnit(parameter.unit, summary);
}

void AddParameterValue(const ParameterValue& value, Summary& summary)
{
    // A numeric value adds its number and any other value its text, mirroring the split made in
    // ReadParameterValue.
    if (value.numeric)
        summary.Number(value.number);
    else
        summary.Text(value.text);
}

void AddConstraints(const std::vector<Constraint>& constraints, Summary& summary)
{
    for (const Constraint& constraint : constraints) {
        AddReference(constraint.parameter, summary);
        AddParameterValue(constraint.value, summary);
        summary.Text(constraint.label);
    }
}

void AddPoint(const PointValue& point, Summary& summary)
{
    summary.Flag(point.estimated);
    summary.Text(point.unit);
    for (const Parameter& parameter : point.parameters)
        AddParameter(parameter, summary);
    for (const PointAt& at : point.points) {
        summary.Number(at.value);
        for (const ParameterWithValue& parameter : at.parameters) {
            AddReference(parameter.parameter, summary);
            AddParameterValue(parameter.value, summary);
        }
    }
}

void AddRange(const RangeValue& range, Summary& summary)
{
    summary.Number(range.low);
    summary.Number(range.high);
    summary.Text(range.unit);
    summary.Flag(range.estimated);
}

void AddTabular(const TabularValue& table, Summary& summary)
{
    for (const TabularColumn& column : table.columns) {
        summary.Text(column.name);
        summary.Number(column.type);
    }
    for (const TabularRow& row : table.rows) {
        summary.Number(row.identity);
        for (const TabularCell& cell : row.cells) {
            // Cells of no recognized kind add nothing.
            if (cell.kind == kShortText)
                summary.Text(cell.text);
            else if (cell.kind == kRange)
                AddRange(cell.range, summary);
            else if (cell.kind == kPoint)
                AddPoint(cell.point, summary);
        }
    }
}

void AddDatum(const FunctionalDatum& datum, Summary& summary)
{
    summary.Flag(datum.estimated);
    // A range datum adds its low and high numbers; any other datum adds its single value.
    if (datum.isRange) {
        summary.Number(datum.low);
        summary.Number(datum.high);
    } else {
        summary.Number(datum.value);
    }
}

void AddFunctional(const FunctionalValue& functional, Kind kind, Summary& summary)
{
    for (const Parameter& parameter : functional.parameters)
        AddParameter(parameter, summary);
    AddUnit(functional.unit, summary);
    // A series value adds its graph flags, then each series' decoration, constraints and data. A
    // gridded value adds its decoration and its grid values.
    if (kind == kSeries) {
        summary.Flag(functional.hideGraph);
        summary.Flag(functional.logarithmicYAxis);
        for (const Series& series : functional.series) {
            summary.Number(series.decoration);
            AddConstraints(series.constraints, summary);
            for (const FunctionalDatum& datum : series.data) {
                AddParameterValue(datum.x, summary);
                AddDatum(datum, summary);
            }
        }
    } else {
        summary.Number(functional.decoration);
        for (const FunctionalDatum& datum : functional.grid) {
            AddConstraints(datum.constraints, summary);
            AddDatum(datum, summary);
        }
    }
    // The axis comes last, and only when one was read.
    if (functional.hasAxis)
        AddParameter(functional.axis, summary);
}

void AddValue(const ExportAnswer& read, const ExportedValue& value, Summary& summary)
{
    summary.Number(value.identity);
    summary.Text(value.attribute);
    ++summary.values;
    // Tallies values by kind. value.kind is never kKinds here, because ReadExport drops such
    // values.
    ++summary.kinds[value.kind];
    const std::size_t i = value.index;
    switch (value.kind) {
    case kPoint:
        // The indexes are valid because ReadValue stored each one as the vector's size just before
        // pushing into the same ExportAnswer.
        AddPoint(read.points[i], summary);
        break;
    case kRange:
        AddRange(read.ranges[i], summary);
        break;
    case kInteger:
        summary.Number(read.integers[i]);
        break;
    case kLogical:
        summary.Flag(read.logicals[i]);
        break;
    case kDiscrete:
        for (const DiscreteChoice& choice : read.discretes[i]) {
            summary.Number(choice.order);
            summary.Text(choice.text);
        }
        break;
    case kShortText:
        summary.Text(read.shortTexts[i]);
        break;
    case kLongText:
        summary.Text(read.longTexts[i]);
        break;
    case kDate:
        // Dates enter the summary as seconds from DateSeconds, not as text.
        summary.Number(DateSeconds(read.dates[i]));
        break;
    case kHyperlink:
        summary.Number(read.hyperlinks[i].display);
        summary.Text(read.hyperlinks[i].address);
        summary.Text(read.hyperlinks[i].description);
        break;
    case kTabular:
        AddTabular(read.tabulars[i], summary);
        break;
    case kPicture:
        // A picture adds only its content type and address; a file also adds its name and
        // description.
        summary.Text(read.pictures[i].contentType);
        summary.Text(read.pictures[i].url);
        break;
    case kFile:
        summary.Text(read.files[i].contentType);
        summary.Text(read.files[i].url);
        summary.Text(read.files[i].fileName);
        summary.Text(read.files[i].description);
        break;
    case kSeries:
        AddFunctional(read.series[i], kSeries, summary);
        break;
    case kGridded:
        AddFunctional(read.grids[i], kGridded, summary);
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

// libcurl write callback. It appends each chunk to the string at `user` and returns the full size,
// which tells libcurl the chunk was taken.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

class CurlClient : public Client {
public:
    // `row` is kept by reference and must outlive the client. The easy handle and the header list
    // are owned here and freed in the destructor.
    CurlClient(const std::string& base, const Row& row)
        : m_curl(curl_easy_init()),
          m_url(base + ServicePath(row.operation)),
          m_row(row)
    {
        m_headers = curl_slist_append(m_headers, "Accept: text/xml");
        m_headers = curl_slist_append(m_headers, "Content-Type: text/xml;charset=UTF-8");
        // curl_slist_append copies its string, so passing a temporary is fine.
        m_headers = curl_slist_append(m_headers, ("SOAPAction: " + SoapAction(row.operation)).c_str());
        // Bodies past 1 KiB would wait for a "100 Continue" first.
        m_headers = curl_slist_append(m_headers, "Expect:");
        curl_easy_setopt(m_curl, CURLOPT_URL, m_url.c_str());
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_answer);
        // Record history identities kFirstRecord, kFirstRecord + 1 and so on, one per item of the
        // row.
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
        // The envelope is rebuilt before its pointer is handed to libcurl, because rebuilding may
        // move the string's storage and libcurl keeps only the pointer.
        BuildEnvelope();
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, m_envelope.c_str());
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(m_envelope.size()));
        m_answer.clear();
        long status = 0;
        // Fails on a transport error, a missing status, or any status other than 200.
        if (curl_easy_perform(m_curl) != CURLE_OK ||
            curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
            return false;
        pugi::xml_document document;
        // Parses the answer in place, writing into m_answer; the buffer is cleared before the next
        // call anyway.
        if (!document.load_buffer_inplace(&m_answer[0], m_answer.size()))
            return false;
        // Prefixed names are matched exactly as written, so the answer must use the "s" prefix for
        // Envelope and Body.
        const pugi::xml_node body = document.child("s:Envelope").child("s:Body");
        // GetTables answers go to Tables; every other operation is read as an export answer.
        return m_row.operation == Operation::GetTables ? Tables(body, summary) : Export(body, summary);
    }

private:
    void BuildEnvelope()
    {
        // kEnvelopeStart leaves the Envelope tag open after a space, so each operation appends its
        // own namespace declaration and the closing ">".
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
        // One recordReference per identity in m_records, all in the row's database.
        for (int identity : m_records) {
            m_envelope += "<exp:recordReference><hbt:dbKey>";
            m_envelope += m_row.dbKey;
            m_envelope += "</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>";
            m_envelope += std::to_string(identity);
            m_envelope += "</hbt:recordHistoryIdentity></hbt:identity></exp:recordReference>";
        }
        // Asks for binary data as URLs, which is why BinaryValue holds addresses rather than
        // content.
        m_envelope += "<exp:populateGUIDs>false</exp:populateGUIDs><exp:useFallback>false</exp:useFallback>"
                      "<exp:binaryDataRepresentation>URL</exp:binaryDataRepresentation>"
                      "</exp:GetRecordAttributesByRef></soapenv:Body></soapenv:Envelope>";
    }

    bool Tables(pugi::xml_node body, Summary* summary) const
    {
        std::vector<Table> tables;
        // Each table element under tableDetails wraps an inner table reference, and the fields are
        // read from that reference.
        for (pugi::xml_node table :
             body.child("GetTablesResponse").child("tableDetails").children("table")) {
            const pugi::xml_node reference = table.child("table");
            tables.push_back({Integer(reference.child("tableIdentity")), reference.child_value("tableGUID"),
                              reference.child_value("tableName"), reference.child_value("dbKey")});
        }
        // The summary is optional; with null, only the count is checked.
        if (summary) {
            summary->items = tables.size();
            for (const Table& table : tables) {
                summary->Number(table.identity);
                summary->Text(table.name);
                summary->Text(table.guid);
                summary->Text(table.dbKey);
            }
        }
        // Succeeds only if exactly row.items tables came back.
        return tables.size() == static_cast<std::size_t>(m_row.items);
    }

    bool Export(pugi::xml_node body, Summary* summary) const
    {
        ExportAnswer read;
        ReadExport(body.child("GetRecordAttributesByRefResponse").child("results"), read);
        std::size_t values = 0;
        for (const ExportedRecord& record : read.records)
            values += record.values.size();
        // Records go into the summary in answer order, each followed by its values.
        if (summary) {
            summary->items = read.records.size();
            for (const ExportedRecord& record : read.records) {
                summary->Number(record.identity);
                summary->Text(record.dbKey);
                for (const ExportedValue& value : record.values)
                    AddValue(read, value, *summary);
            }
        }
        // Succeeds only when the record count and the total of recognized values both match the
        // row.
        return read.records.size() == static_cast<std::size_t>(m_row.items) &&
               values == static_cast<std::size_t>(m_row.values);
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

// Factory through which callers get the curl peer as a Client.
std::unique_ptr<Client> MakeCurlClient(const std::string& base, const Row& row)
{
    return std::make_unique<CurlClient>(base, row);
}

}  // namespace peers
