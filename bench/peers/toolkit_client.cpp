// The toolkit's typed calls: a session, the operation object and the request
// object made once, one typed response per call.

#include "KXBinaryValues.h"
#include "KXBrowseOperations.h"
#include "KXDataExportOperations.h"
#include "KXFunctionalTypes.h"
#include "KXFunctionalValues.h"
#include "KXGraphs.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXSession.h"
#include "KXTabularValue.h"
#include "KXTextValues.h"
#include "KXXYData.h"
#include "peers.h"

namespace peers {
namespace {

// The object `value` holds, cast to T, or null when that object is not a T; AddContent and the
// walkers below rely on this to test one kind after another.
template <class T, class U>
T* As(const SmartPtr<U>& value)
{
    return dynamic_cast<T*>(value.Get());
}

// A call counts as succeeded only when the response object is there and its code is 200; a missing
// response fails the call just like another code.
bool Succeeded(const SmartPtr<ServiceLayerResponse>& outcome)
{
    return outcome && outcome->GetResponseCode() == 200;
}

// ---- the parts that several kinds share

void AddUnit(const UnitInformation& unit, Summary& summary)
{
    // Name then symbol, so each unit adds two fields and the bytes of both texts.
    summary.Text(unit.GetUnitName());
    summary.Text(unit.GetUnitSymbol());
}

// Key, identity and name of a parameter; parameters, constraints and the parameter values of
// points and series all share these three fields.
void AddReference(const ParameterReference& reference, Summary& summary)
{
    summary.Text(reference.GetDBKey());
    summary.Number(reference.GetID());
    summary.Text(reference.GetName());
}

// Reference (three fields), then the parameter's own name, then its unit (two fields): six fields
// per parameter.
void AddParameter(const ParameterInformation& parameter, Summary& summary)
{
    AddReference(*parameter.GetParameterReference(), summary);
    summary.Text(parameter.GetName());
    AddUnit(*parameter.GetUnit(), summary);
}

void AddParameters(Parameters& parameters, Summary& summary)
{
    for (const SmartPtr<ParameterInformation>& parameter : parameters.AccessParameters())
        AddParameter(*parameter, summary);
}

// A numeric value goes into the sum of numbers; any other type is counted by the bytes of its
// discrete text.
void AddParameterValue(const ParameterValue& value, Summary& summary)
{
    if (value.eGetType() == ParameterValue::Numeric)
        summary.Number(value.GetValue_Numeric());
    else
        summary.Text(value.GetValue_Discrete());
}

// Each constraint adds its parameter's reference, its value and its label, in that order.
void AddConstraints(Constraints& constraints, Summary& summary)
{
    for (const SmartPtr<Constraint>& constraint : constraints.AccessConstraints()) {
        AddReference(*constraint->GetParameter(), summary);
        AddParameterValue(*constraint->GetParameterValue(), summary);
        summary.Text(constraint->GetLabel());
    }
}

// ---- the kinds

void AddPoint(PointDataType& point, Summary& summary)
{
    // The point's own flag and unit symbol, then its parameter list, then each point value
    // followed by the parameters it was taken at.
    summary.Flag(point.IsEstimated());
    summary.Text(point.GetUnitSymbol());
    AddParameters(*point.GetParameters(), summary);
    for (const SmartPtr<PointValueWithParameters>& value : point.AccessPoints()) {
        summary.Number(value->GetValue());
        for (const SmartPtr<ParameterReferenceAndValue>& at : value->GetValueParameters()->AccessParameterWithValue()) {
            AddReference(*at->GetParameter(), summary);
            AddParameterValue(*at->GetParameterValue(), summary);
        }
    }
}

void AddRange(const RangeDataType& range, Summary& summary)
{
    summary.Number(range.GetLow());
    summary.Number(range.GetHigh());
    summary.Text(range.GetUnitSymbol());
    summary.Flag(range.IsEstimated());
}

// Columns add name and type number; then each row adds its identity and its cells.
void AddTabular(const TabularDataType& table, Summary& summary)
{
    for (const SmartPtr<TabularColumn>& column : table.GetColumns()) {
        summary.Text(column->GetName());
        summary.Number(column->GetType());
    }
    for (const SmartPtr<TabularDataRow>& row : table.GetRows()) {
        summary.Number(row->GetIdentity());
        for (const SmartPtr<TabularDataCell>& cell : row->GetData()) {
            // A missing cell is read as an empty value, so it adds no field; a cell whose data is
            // not short text, a range or a point is passed over too.
            const SmartPtr<IDataValue> data = cell ? cell->GetData() : SmartPtr<IDataValue>();
            if (auto* text = As<ShortTextDataType>(data))
                summary.Text(text->GetValue());
            else if (auto* range = As<RangeDataType>(data))
                AddRange(*range, summary);
            else if (auto* point = As<PointDataType>(data))
                AddPoint(*point, summary);
        }
    }
}

// Pictures and files share these two texts; AddContent adds the file's name and description after
// them.
void AddBinary(const BinaryDataType& binary, Summary& summary)
{
    summary.Text(binary.GetContentType());
    summary.Text(binary.GetURL());
}

// The parts both functional kinds share: their parameters, then their unit.
void AddFunctional(const FloatFunctionalDataType& functional, Summary& summary)
{
    AddParameters(*functional.GetParameters(), summary);
    AddUnit(*functional.GetUnitInformation(), summary);
}

// Shared parts first, then the graph's two flags, then for each series its decoration number,
// constraints and data, and last the X axis parameter.
void AddSeries(const FloatFunctionalSeriesDataType& functional, Summary& summary)
{
    AddFunctional(functional, summary);
    const SmartPtr<FloatFunctionalSeriesGraph> graph = functional.GetGraph();
    summary.Flag(graph->GetHideGraph());
    summary.Flag(graph->GetLogarithmicYAxis());
    for (const SmartPtr<Series>& series : graph->AccessSeries()) {
        summary.Number(series->GetDecoration());
        AddConstraints(*series->GetConstraints(), summary);
        for (const SmartPtr<XYDatum>& datum : series->GetXYPoints()->AccessXYPoints()) {
            AddParameterValue(*datum->GetParameterValue(), summary);
            summary.Flag(datum->GetIsEstimated());
            // Each datum already added its parameter value and flag; a point then adds one Y, a
            // range its lower and upper Y, any other datum nothing more.
            if (auto* point = As<XYPoint>(datum)) {
                summary.Number(point->GetY());
            } else if (auto* range = As<XYRange>(datum)) {
                summary.Number(range->GetLowerY());
                summary.Number(range->GetUpperY());
            }
        }
    }
    AddParameter(*graph->GetXAxisParameter(), summary);
}

// Unlike a series, the values and the default X axis are optional here: when either is missing it
// adds no field.
void AddGridded(const FloatFunctionalGriddedDataType& functional, Summary& summary)
{
    AddFunctional(functional, summary);
    summary.Number(functional.GetDecoration());
    if (const SmartPtr<FloatFunctionalValues> values = functional.GetValues()) {
        for (const SmartPtr<FloatFunctionalValue>& value : values->AccessValues()) {
            AddConstraints(*value->GetConstraints(), summary);
            summary.Flag(value->GetEstimated());
            // A point value adds one number and a range value two; the constraints and the flag
            // came first either way.
            if (auto* point = As<FloatFunctionalPointValue>(value)) {
                summary.Number(point->GetValue());
            } else if (auto* range = As<FloatFunctionalRangeValue>(value)) {
                summary.Number(range->GetLowValue());
                summary.Number(range->GetHighValue());
            }
        }
    }
    if (const SmartPtr<ParameterInformation> axis = functional.GetDefaultXAxisParameter())
        AddParameter(*axis, summary);
}

// The kind of a value and what it holds; kKinds for a value of no known kind.
Kind AddContent(const SmartPtr<IDataValue>& value, Summary& summary)
{
    // The kinds are tried in the order of Kind and the first match wins, so a value is counted
    // under exactly one kind.
    if (auto* point = As<PointDataType>(value)) {
        AddPoint(*point, summary);
        return kPoint;
    }
    if (auto* range = As<RangeDataType>(value)) {
        AddRange(*range, summary);
        return kRange;
    }
    if (auto* integer = As<IntegerDataType>(value)) {
        summary.Number(integer->GetValue());
        return kInteger;
    }
    if (auto* logical = As<LogicalDataType>(value)) {
        summary.Flag(logical->GetValue());
        return kLogical;
    }
    if (auto* discrete = As<DiscreteDataType>(value)) {
        for (const SmartPtr<DiscreteValue>& choice : discrete->AccessDiscreteValues()) {
            summary.Number(choice->GetOrder());
            summary.Text(choice->GetValue());
        }
        return kDiscrete;
    }
    if (auto* text = As<ShortTextDataType>(value)) {
        summary.Text(text->GetValue());
        return kShortText;
    }
    if (auto* longText = As<LongTextDataType>(value)) {
        summary.Text(longText->GetValue());
        return kLongText;
    }
    if (auto* date = As<DateTimeDataType>(value)) {
        // DateSeconds gives -1 for a text that does not match the date pattern, so such a date
        // still adds one field.
        summary.Number(DateSeconds(date->GetValue()));
        return kDate;
    }
    if (auto* link = As<HyperlinkDataType>(value)) {
        summary.Number(link->GetDisplay());
        summary.Text(link->GetValue());
        summary.Text(link->GetDescription());
        return kHyperlink;
    }
    if (auto* table = As<TabularDataType>(value)) {
        AddTabular(*table, summary);
        return kTabular;
    }
    if (auto* picture = As<PictureDataType>(value)) {
        AddBinary(*picture, summary);
        return kPicture;
    }
    if (auto* file = As<FileDataType>(value)) {
        AddBinary(*file, summary);
        summary.Text(file->GetFileName());
        summary.Text(file->GetDescription());
        return kFile;
    }
    if (auto* series = As<FloatFunctionalSeriesDataType>(value)) {
        AddSeries(*series, summary);
        return kSeries;
    }
    if (auto* gridded = As<FloatFunctionalGriddedDataType>(value)) {
        AddGridded(*gridded, summary);
        return kGridded;
    }
    return kKinds;
}

// AddContent runs first so its kind decides the rest; a value of no known kind adds nothing at
// all, not even its identity or name.
void AddValue(const AttributeValue& attribute, Summary& summary)
{
    const Kind kind = AddContent(attribute.GetDataValue(), summary);
    if (kind == kKinds)
        return;
    // Only values of a known kind count here, while Export::Call counts every attribute value, so
    // an unknown value shows as a difference in `values` under --check.
    ++summary.values;
    ++summary.kinds[kind];
    summary.Number(attribute.GetAttributeID());
    summary.Text(attribute.GetAttributeName());
}

// The session, the operation and the request are made once and reused by every call, so the timed
// calls pay only for the exchange and the typed response.
class Tables : public Client {
public:
    // m_operation is built from the session's pointer, so m_session must stay declared before it:
    // members are initialized in declaration order.
    Tables(const std::string& base, const Row& row)
        : m_session(KXSession::CreateOne(base, KXSLAuth_Annonymous::CreateOne())),
          m_operation(m_session.Get()),
          m_request(new GetTables()),
          m_tables(static_cast<std::size_t>(row.items))
    {
        m_request->SetDBKey(row.dbKey);
    }

    bool Call(Summary* summary) override
    {
        // A fresh response each call: nothing read by one call carries into the next.
        GetTablesResponse response;
        m_operation.RequestTables(m_request, &response);
        const std::vector<SmartPtr<TableDetail>>& tables = response.AccessTableDetails();
        // The benchmark passes null, so timed calls skip this walk; only --check pays for it.
        if (summary) {
            summary->items = tables.size();
            for (const SmartPtr<TableDetail>& table : tables) {
                const SmartPtr<TableReference> reference = table->GetTableReference();
                summary->Number(reference->GetTableID());
                summary->Text(reference->GetTableName());
                summary->Text(reference->GetTableGUID());
                summary->Text(reference->GetDBKey());
            }
        }
        // The call fails on a status other than 200 or on a table count other than the row's, e.g.
        // tables1k must list 1000 tables.
        return Succeeded(response.GetServiceLayerResponse()) && tables.size() == m_tables;
    }

private:
    SmartPtr<KXSession> m_session;
    GetTablesImpl m_operation;
    SmartPtr<GetTables> m_request;
    std::size_t m_tables;
};

// One request lists every record of the row, made once; each call exports all of them.
class Export : public Client {
public:
    Export(const std::string& base, const Row& row)
        : m_session(KXSession::CreateOne(base, KXSLAuth_Annonymous::CreateOne())),
          m_operation(m_session.Get()),
          m_request(new GetRecordAttributesByRefRequest()),
          m_records(static_cast<std::size_t>(row.items)),
          m_values(static_cast<std::size_t>(row.values))
    {
        // Identities run from kFirstRecord upwards, e.g. 1001 through 1500 for the 500 records of
        // the export rows.
        for (int i = 0; i < row.items; ++i) {
            SmartPtr<RecordReference> record(new RecordReference());
            record->SetDBKey(row.dbKey);
            record->SetIdentity(kFirstRecord + i);
            m_request->AddRecordReference(record);
        }
    }

    bool Call(Summary* summary) override
    {
        GetRecordAttributesByRefResponse response;
        m_operation.RequestRecordAttributesByRef(m_request, &response);
        std::vector<SmartPtr<RecordData>>& records = response.AccessRecordData();
        // Values are counted on every call, with or without a summary, because the result depends
        // on them.
        std::size_t values = 0;
        for (const SmartPtr<RecordData>& record : records)
            values += record->AccessAttributeValues().size();
        if (summary) {
            summary->items = records.size();
            for (const SmartPtr<RecordData>& record : records) {
                const SmartPtr<RecordReference> reference = record->GetRecordReference();
                summary->Number(reference->GetIdentity());
                summary->Text(reference->GetDBKey());
                for (const SmartPtr<AttributeValue>& value : record->AccessAttributeValues())
                    AddValue(*value, *summary);
            }
        }
        // Both counts must match the row: export-none expects 500 records and 0 values, export10k
        // 500 records and 10000 values.
        return Succeeded(response.GetServiceLayerResponse()) && records.size() == m_records &&
               values == m_values;
    }

private:
    SmartPtr<KXSession> m_session;
    GetRecordAttributesByRefImpl m_operation;
    SmartPtr<GetRecordAttributesByRefRequest> m_request;
    std::size_t m_records;
    std::size_t m_values;
};

}  // namespace

// Any operation other than GetTables gets the export client.
std::unique_ptr<Client> MakeToolkitClient(const std::string& base, const Row& row)
{
    if (row.operation == Operation::GetTables)
        return std::make_unique<Tables>(base, row);
    return std::make_unique<Export>(base, row);
}

}  // namespace peers
