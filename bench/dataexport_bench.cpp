// A GetRecordAttributesByRef answer of 10,000 exported values (100 records
// of 100 values, the fourteen kinds an answer carries in turn, pseudo-
// attributes among them) read through the typed road, beside parsing the
// same answer with pugixml and walking it to the same values.
//
// TypedRoad is what the operation template does with an answer: parse the
// body in place, keep a copy of it for the call's outcome, look up the answer
// element, build the response objects and assign them to the caller's
// response. TypedRoadThenStatus adds what every script does next: copy the
// outcome into a record of its own and read the status. TypedObjects leaves
// out the outcome. PugixmlWalk parses the same
// bytes in place and collects every value's identifier fields and content
// into plain structures. TypedParse and PugixmlParse are the two parses
// alone, to tell the parse from the objects. Each iteration copies the
// answer into a fresh buffer first, since all parsers write into it; runs
// on a busy machine want --benchmark_enable_random_interleaving and
// repetitions.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "HttpMessage.h"
#include "alloc_counter.h"
#include "KXDataExportOperations.h"
#include "KXSession.h"
#include "ServiceLayerResponse.h"
#include "hvxXmlDocument.h"
#include "hvxtkKXServiceLayer.h"
#include "run_session.h"

namespace {

// 100 records of 100 values give the 10,000 values that every reader must find.
constexpr int kRecords = 100;
constexpr int kValuesPerRecord = 100;
constexpr int kValues = kRecords * kValuesPerRecord;

// The value elements in turn; "@" stands for the value's running number.
const char* const kKinds[] = {
    "<PointDataValue><Point><Value>78@.5</Value></Point><UnitSymbol>kg/m^3</UnitSymbol><Estimated>false</Estimated>"
    "</PointDataValue>",
    "<RangeDataValue><LowValue>2@</LowValue><HighValue>3@</HighValue><UnitSymbol>MPa</UnitSymbol>"
    "<Estimated>true</Estimated></RangeDataValue>",
    "<IntegerDataValue>@</IntegerDataValue>",
    "<LogicalDataValue>true</LogicalDataValue>",
    "<DiscreteDataValue><Discrete order=\"2\">Class @</Discrete><Discrete order=\"3\">Class B</Discrete>"
    "</DiscreteDataValue>",
    "<ShortTextDataValue>S235JR-@</ShortTextDataValue>",
    "<LongTextDataValue>Hot rolled plate @; tested at 20 &#176;C &amp; 50 % RH.</LongTextDataValue>",
    "<DateDataValue>2021-03-04T00:00:00Z</DateDataValue>",
    "<HyperlinkDataValue display=\"New\"><Value>http://127.0.0.1/sheets/@.pdf</Value>"
    "<Description>Datasheet @</Description></HyperlinkDataValue>",
    "<PictureDataValue><URL>http://127.0.0.1/pictures/@.png</URL></PictureDataValue>",
    "<FileDataValue><data>Y2VydGlmaWNhdGU=</data><contentType>text/plain</contentType><fileName>cert@.txt</fileName>"
    "<description>Mill certificate</description></FileDataValue>",
    "<TabularDataValue><columns><column>Element</column><column>Mass fraction</column></columns><rows>"
    "<row identity=\"1\"><Cells><TabularDataCell><ShortText>C</ShortText></TabularDataCell><TabularDataCell>"
    "<Point><Point><Value>0.17</Value></Point><UnitSymbol>%</UnitSymbol></Point></TabularDataCell></Cells></row>"
    "<row identity=\"2\"><Cells><TabularDataCell><ShortText>Mn</ShortText></TabularDataCell><TabularDataCell>"
    "<Point><Point><Value>1.4</Value></Point><UnitSymbol>%</UnitSymbol></Point></TabularDataCell></Cells></row>"
    "</rows><summaryRow/></TabularDataValue>",
    "<FloatFunctionalSeriesDataValue><Unit><UnitSymbol>MPa</UnitSymbol></Unit><Graph><Series decoration=\"Lines\">"
    "<XYPoints><XYPoint type=\"XYPoint\"><X type=\"NumericParameterValue\"><Value>0.002</Value></X><Y>23@</Y>"
    "</XYPoint><XYPoint type=\"XYPoint\"><X type=\"NumericParameterValue\"><Value>0.01</Value></X><Y>27@</Y>"
    "</XYPoint></XYPoints></Series><XAxisParameter><Name>Strain</Name></XAxisParameter></Graph>"
    "</FloatFunctionalSeriesDataValue>",
    "<FloatFunctionalGriddedDataValue><Unit><UnitSymbol>MPa</UnitSymbol></Unit><Values>"
    "<Value type=\"FloatFunctionalPointValue\"><Value>16@</Value></Value>"
    "<Value type=\"FloatFunctionalRangedValue\"><Low>150</Low><High>170</High></Value></Values>"
    "</FloatFunctionalGriddedDataValue>",
};
// There are fourteen kinds. Since 100 is not a multiple of 14, each record starts the cycle at a
// different kind.
constexpr int kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

// Copies `pattern`, replacing every "@" with `number` in decimal: "2@" with 37 gives "237".
// Numbers thus differ between values while the markup stays fixed.
std::string Numbered(const char* pattern, int number)
{
    std::string text;
    const std::string n = std::to_string(number);
    for (const char* p = pattern; *p; ++p) {
        if (*p == '@')
            text += n;
        else
            text += *p;
    }
    return text;
}

// Builds the whole SOAP answer. Values are numbered 0 to 9999 across all records, and each takes
// kind number % 14. Record r gets history identity 1000 + r, and value v of a record gets
// attribute identity v + 1.
std::string MakeAnswer()
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<s:Body><GetRecordAttributesByRefResponse "
        "xmlns=\"http://schemas.holvex.example/KXServiceLayer/16/01/DataExport\"><results>";
    int number = 0;
    for (int r = 0; r < kRecords; ++r) {
        text += "<recordData><record><dbKey>Sample_Alloys</dbKey><identity><recordHistoryIdentity>" +
                std::to_string(1000 + r) +
                "</recordHistoryIdentity></identity><recordGUID>0b5c1e2a-1001-4000-8000-00000000aa01</recordGUID>"
                "</record><attributeValues>";
        for (int v = 0; v < kValuesPerRecord; ++v, ++number) {
            // Value 5 (record 0, v 5) is short text with v % 10 == 5, so it is named "[name]".
            // Value 19 is also short text, but v is 19, so it is named "Attribute 19".
            const int kind = number % kKindCount;
            // The short text of every tenth value is the record's name.
            const std::string name = kind == 5 && v % 10 == 5 ? "[name]" : "Attribute " + std::to_string(v);
            text += "<attributeValue><AttributeName>" + name + "</AttributeName><AttributeIdentity>" +
                    std::to_string(v + 1) + "</AttributeIdentity>" + Numbered(kKinds[kind], number) +
                    "</attributeValue>";
        }
        text += "</attributeValues></recordData>";
    }
    text += "</results></GetRecordAttributesByRefResponse></s:Body></s:Envelope>";
    return text;
}

// Built once, on the first call. main calls it before any benchmark runs, so the build is never
// timed.
const std::string& Answer()
{
    static const std::string answer = MakeAnswer();
    return answer;
}

// Returns a completed response carrying a fresh copy of the answer as its body, in the state the
// HTTP client would leave it. A new message is needed per iteration because the typed parse works
// in place on the body.
SmartPtr<HttpMessage> AnswerMessage()
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
    // The client takes the room for a body of known length at once.
    body->Allocate(Answer().size());
    body->SetMessage(Answer().data(), Answer().size());
    body->Complete();
    message->SetResponseBodyRef(body);
    message->Respond(eHttpStatusCode_OK);
    return message;
}

// Minor page faults of the calling thread so far, read from Linux getrusage with RUSAGE_THREAD.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Where the counters of a run start.
struct Start {
    // Both counters are read when a Start is built, so creating it after setup keeps setup's
    // faults and allocations out of the figures. Both counters cover only the benchmark thread.
    long faults = MinorFaults();
    unsigned long long allocations = hvx::bench::Allocations();
};

// Seconds per value, minor page faults and allocations (global operator
// new) per iteration.
void Count(benchmark::State& state, const Start& start)
{
    // kIsIterationInvariantRate multiplies 10,000 by the iteration count and divides by elapsed
    // time, which gives values per second. kInvert turns that into seconds per value.
    state.counters["per_value"] =
        benchmark::Counter(kValues, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // kAvgIterations divides each total since `start` by the iteration count: 50,000 allocations
    // over 5 iterations report 10,000.
    state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - start.faults),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(hvx::bench::Allocations() - start.allocations), benchmark::Counter::kAvgIterations);
}

// Counts only attribute values that carry a data value, so a value the reader left empty is not
// counted.
std::size_t CountValues(GetRecordAttributesByRefResponse& response)
{
    std::size_t count = 0;
    for (const SmartPtr<RecordData>& record : response.AccessRecordData()) {
        for (const SmartPtr<AttributeValue>& value : record->AccessAttributeValues())
            count += value->GetDataValue() ? 1 : 0;
    }
    return count;
}

// The typed road; with `readStatus`, each outcome is copied into the
// caller's record and its status read.
void RunTypedRoad(benchmark::State& state, bool readStatus)
{
    // Initialize and the matching Shutdown at the end bracket every use of the service layer in
    // this run.
    hvxtkKXServiceLayer::Initialize();
    // No server: the answer is handed to the operation as the client would.
    SmartPtr<KXSession> session = KXSession::CreateOne("http://127.0.0.1:1/svc", KXSLAuth_Annonymous::CreateOne());
    // The operation holds the session's raw pointer, so the session must outlive it. Both are
    // built before Start, so their cost is not counted.
    GetRecordAttributesByRefImpl operation(session.Get());
    const Start start;
    for (auto _ : state) {
        SmartPtr<HttpMessage> message = AnswerMessage();
        GetRecordAttributesByRefResponse response;
        operation.ProcessResponseHandle(&response, message, nullptr);
        // Checking that all 10,000 values arrived keeps the benchmark from timing a road that read
        // less than the whole answer.
        if (CountValues(response) != kValues) {
            state.SkipWithError("typed road did not read every value");
            break;
        }
        if (readStatus) {
            ServiceLayerResponse record;
            // This copy into a record of the caller's own is the step that TypedRoadThenStatus
            // adds.
            record = *response.GetServiceLayerResponse();
            benchmark::DoNotOptimize(record.GetResponseCode());
        }
        // Keeps the outcome pointer observable, so the compiler cannot drop the work that produced
        // it.
        benchmark::DoNotOptimize(response.GetServiceLayerResponse().Get());
    }
    Count(state, start);
    hvxtkKXServiceLayer::Shutdown();
}

void TypedRoad(benchmark::State& state) { RunTypedRoad(state, false); }
void TypedRoadThenStatus(benchmark::State& state) { RunTypedRoad(state, true); }

void TypedObjects(benchmark::State& state)
{
    hvxtkKXServiceLayer::Initialize();
    std::string text;
    const Start start;
    for (auto _ : state) {
        // Copying into a reused string gives each parse a fresh, writable buffer, with no new
        // allocation once the capacity suffices.
        text = Answer();
        XmlDocument<char> document;
        document.Parse(&text[0], &text[0] + text.size());
        // The first child of the Body is the GetRecordAttributesByRefResponse element. The chain
        // relies on the envelope and body being present, as they are in the built answer.
        const XmlNode<char>* element = document.FirstNode("s:Envelope")->FirstNode("s:Body")->FirstNode();
        SmartPtr<GetRecordAttributesByRefResponse> read = GetRecordAttributesByRefResponse::CreateOne(element);
        GetRecordAttributesByRefResponse response;
        // Assigning into a caller-owned response mirrors the road's last step, but without the
        // outcome copy.
        response = *read;
        if (CountValues(response) != kValues) {
            state.SkipWithError("typed objects did not read every value");
            break;
        }
    }
    Count(state, start);
    hvxtkKXServiceLayer::Shutdown();
}

// ---- the same values by hand

struct PlainValue {
    std::string name;
    // The value element's name. It stays empty until Walk runs, which is how PugixmlWalk counts
    // the values it read.
    std::string kind;
    int identity = 0;
    // Numbers and texts are stored in the order Walk meets them, whatever the kind.
    std::vector<double> numbers;
    std::vector<std::string> texts;
};

struct PlainRecord {
    std::string dbKey;
    std::string guid;
    int identity = 0;
    std::vector<PlainValue> values;
    // Points into `values` at the value named "[name]", or is null when the record has none.
    const PlainValue* pseudoName = nullptr;
};

// strtod on the node's text. A missing node gives empty text and so 0.
double Number(const pugi::xml_node& node) { return std::strtod(node.child_value(), nullptr); }

// Fills `value` from one value element, chosen by its name. Each branch reads that kind's fields,
// and any other name falls to the last branch, which keeps the element's own text.
void Walk(const pugi::xml_node& element, PlainValue& value)
{
    const char* kind = element.name();
    value.kind = kind;
    if (!std::strcmp(kind, "PointDataValue")) {
        // Each Point child contributes its Value, so a value with several points gives several
        // numbers.
        for (pugi::xml_node point : element.children("Point"))
            value.numbers.push_back(Number(point.child("Value")));
        value.texts.emplace_back(element.child_value("UnitSymbol"));
        value.texts.emplace_back(element.child_value("Estimated"));
    } else if (!std::strcmp(kind, "RangeDataValue")) {
        value.numbers.push_back(Number(element.child("LowValue")));
        value.numbers.push_back(Number(element.child("HighValue")));
        value.texts.emplace_back(element.child_value("UnitSymbol"));
        value.texts.emplace_back(element.child_value("Estimated"));
    } else if (!std::strcmp(kind, "IntegerDataValue")) {
        value.numbers.push_back(std::atoi(element.child_value()));
    } else if (!std::strcmp(kind, "DiscreteDataValue")) {
        for (pugi::xml_node choice : element.children("Discrete")) {
            value.texts.emplace_back(choice.child_value());
            // Discrete texts and orders go into separate vectors, in document order, one entry in
            // each per choice.
            value.numbers.push_back(choice.attribute("order").as_int());
        }
    } else if (!std::strcmp(kind, "HyperlinkDataValue")) {
        value.texts.emplace_back(element.attribute("display").value());
        value.texts.emplace_back(element.child_value("Value"));
        value.texts.emplace_back(element.child_value("Description"));
    } else if (!std::strcmp(kind, "PictureDataValue")) {
        value.texts.emplace_back(element.child_value("URL"));
    } else if (!std::strcmp(kind, "FileDataValue")) {
        for (const char* field : {"data", "contentType", "fileName", "description"})
            value.texts.emplace_back(element.child_value(field));
    } else if (!std::strcmp(kind, "TabularDataValue")) {
        for (pugi::xml_node column : element.child("columns").children("column"))
            value.texts.emplace_back(column.child_value());
        for (pugi::xml_node row : element.child("rows").children("row")) {
            value.numbers.push_back(row.attribute("identity").as_int());
            for (pugi::xml_node cell : row.child("Cells").children("TabularDataCell")) {
                // A cell holds one child. A Point is read as a number and a unit; anything else is
                // read as its text.
                pugi::xml_node content = cell.first_child();
                if (!std::strcmp(content.name(), "Point")) {
                    value.numbers.push_back(Number(content.child("Point").child("Value")));
                    value.texts.emplace_back(content.child_value("UnitSymbol"));
                } else {
                    value.texts.emplace_back(content.child_value());
                }
            }
        }
    } else if (!std::strcmp(kind, "FloatFunctionalSeriesDataValue")) {
        value.texts.emplace_back(element.child("Unit").child_value("UnitSymbol"));
        pugi::xml_node graph = element.child("Graph");
        for (pugi::xml_node series : graph.children("Series")) {
            value.texts.emplace_back(series.attribute("decoration").value());
            for (pugi::xml_node point : series.child("XYPoints").children("XYPoint")) {
                value.numbers.push_back(Number(point.child("X").child("Value")));
                value.numbers.push_back(Number(point.child("Y")));
            }
        }
        value.texts.emplace_back(graph.child("XAxisParameter").child_value("Name"));
    } else if (!std::strcmp(kind, "FloatFunctionalGriddedDataValue")) {
        value.texts.emplace_back(element.child("Unit").child_value("UnitSymbol"));
        for (pugi::xml_node item : element.child("Values").children("Value")) {
            // The type is matched by substring. "FloatFunctionalRangedValue" contains "Range" and
            // yields Low and High (150 and 170 here). The point type yields its single Value.
            if (std::strstr(item.attribute("type").value(), "Range")) {
                value.numbers.push_back(Number(item.child("Low")));
                value.numbers.push_back(Number(item.child("High")));
            } else {
                value.numbers.push_back(Number(item.child("Value")));
            }
        }
    } else {
        // Logical, short and long text, date: the element's own text.
        value.texts.emplace_back(element.child_value());
    }
}

void PugixmlWalk(benchmark::State& state)
{
    std::string text;
    const Start start;
    for (auto _ : state) {
        text = Answer();
        pugi::xml_document document;
        // Parses the copy in place, as the typed parser does, so each parser writes into a buffer
        // of its own.
        document.load_buffer_inplace(&text[0], text.size());
        std::vector<PlainRecord> records;
        std::size_t count = 0;
        pugi::xml_node results =
            document.child("s:Envelope").child("s:Body").child("GetRecordAttributesByRefResponse").child("results");
        for (pugi::xml_node data : results.children("recordData")) {
            records.emplace_back();
            PlainRecord& record = records.back();
            pugi::xml_node reference = data.child("record");
            record.dbKey = reference.child_value("dbKey");
            record.guid = reference.child_value("recordGUID");
            record.identity = std::atoi(reference.child("identity").child_value("recordHistoryIdentity"));
            for (pugi::xml_node item : data.child("attributeValues").children("attributeValue")) {
                record.values.emplace_back();
                PlainValue& value = record.values.back();
                // Children are matched by name in any order, and any name containing "DataValue"
                // is taken as the value element.
                for (pugi::xml_node child : item.children()) {
                    const char* name = child.name();
                    if (!std::strcmp(name, "AttributeName"))
                        value.name = child.child_value();
                    else if (!std::strcmp(name, "AttributeIdentity"))
                        value.identity = std::atoi(child.child_value());
                    else if (std::strstr(name, "DataValue"))
                        Walk(child, value);
                }
                // A value counts once Walk has set its kind, that is, once a value element was
                // found for it.
                count += value.kind.empty() ? 0 : 1;
            }
            // The name is looked up only after all values are in, because a pointer taken earlier
            // could be left dangling when `values` reallocates.
            for (const PlainValue& value : record.values) {
                if (value.name == "[name]")
                    record.pseudoName = &value;
            }
        }
        if (count != kValues) {
            state.SkipWithError("pugixml walk did not read every value");
            break;
        }
        benchmark::DoNotOptimize(records.data());
    }
    Count(state, start);
}


// The typed parser alone: copy and parse, with no objects built and no counters.
void TypedParse(benchmark::State& state)
{
    std::string text;
    for (auto _ : state) {
        text = Answer();
        XmlDocument<char> document;
        document.Parse(&text[0], &text[0] + text.size());
        benchmark::DoNotOptimize(document.FirstNode());
    }
}
void PugixmlParse(benchmark::State& state)
{
    std::string text;
    for (auto _ : state) {
        text = Answer();
        pugi::xml_document document;
        document.load_buffer_inplace(&text[0], text.size());
        benchmark::DoNotOptimize(document.first_child());
    }
}

// Times are in milliseconds, since one iteration reads all 10,000 values.
BENCHMARK(TypedRoad)->Unit(benchmark::kMillisecond);
BENCHMARK(TypedRoadThenStatus)->Unit(benchmark::kMillisecond);
BENCHMARK(TypedObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(PugixmlWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(TypedParse)->Unit(benchmark::kMillisecond);
BENCHMARK(PugixmlParse)->Unit(benchmark::kMillisecond);

}  // namespace

// A custom main replaces BENCHMARK_MAIN so that the answer is built and a session is held before
// any benchmark runs.
int main(int argc, char** argv)
{
    // Built before any timing starts.
    Answer();
    // Held until main returns, so it spans every benchmark.
    const SmartPtr<KXSession> session = hvx::bench::SessionForTheRun();
    benchmark::Initialize(&argc, argv);
    // Any argument the benchmark library did not recognize ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
