// The gSOAP client generated from peers.wsdl (one proxy for both services):
// the proxy and the request object made once, the answer read into the
// generated classes, which the context frees after every call.

#include <algorithm>

#include "peers.h"
#include "soapBrowseProxy.h"
// The namespace table of the generated code, defined once in the program.
#include "Browse.nsmap"

namespace peers {
namespace {

// Reads the answers of two SOAP operations into a Summary by walking the gSOAP-generated classes
// and feeding it lengths, numbers, texts and flags. GsoapClient builds the endpoint and the
// request in its constructor. Each Call sends either GetTables or GetRecordAttributesByRef and
// then destroys what the context allocated for the answer. The Add functions go from AddValue
// through AddContent into one walker per kind, and the walkers share AddReference, AddUnit,
// AddParameter(s), AddParameterValue and AddConstraints. A call succeeds only when the number of
// items, and for the export also the number of values, matches the Row the client was built from.
std::size_t Size(const std::string* text)
{
    return text ? text->size() : 0;
}

// A null pointer reads as false, so an absent optional flag and an explicit false reach the
// summary the same way.
bool True(const bool* flag)
{
    return flag && *flag;
}

// An absent string becomes nullptr, which is handed on unchanged to ColumnTypeNumber,
// DecorationNumber or DisplayNumber.
const char* Text(const std::string* text)
{
    return text ? text->c_str() : nullptr;
}

// ---- the parts that several kinds share

void AddReference(const exp__ParameterReference* reference, Summary& summary)
{
    // The reference itself must be non-null. Its optional strings add only their length (0 when
    // absent), and an absent identity adds 0.
    summary.Text(Size(reference->dbKey));
    summary.Number(reference->parameterIdentity ? *reference->parameterIdentity : 0);
    summary.Text(Size(reference->name));
}

void AddUnit(const exp__UnitInformation* unit, Summary& summary)
{
    summary.Text(Size(unit->UnitName));
    summary.Text(Size(unit->UnitSymbol));
}

void AddParameter(const exp__ParameterInformation* parameter, Summary& summary)
{
    // The parameter's reference and unit are dereferenced, so both must be present.
    AddReference(parameter->ParameterReference, summary);
    summary.Text(Size(parameter->Name));
    AddUnit(parameter->Unit, summary);
}

void AddParameters(const exp__Parameters* parameters, Summary& summary)
{
    // A missing Parameters block adds nothing, whereas AddConstraints dereferences its argument
    // without a check.
    if (!parameters)
        return;
    for (const exp__ParameterInformation* parameter : parameters->Parameter)
        AddParameter(parameter, summary);
}

void AddParameterValue(const exp__ParameterValue* value, Summary& summary)
{
    // dynamic_cast picks the derived type. A value of neither subtype, or a null value, adds
    // nothing. A discrete value goes to Text directly rather than through Size.
    if (auto* numeric = dynamic_cast<const exp__NumericParameterValue*>(value))
        summary.Number(numeric->Value);
    else if (auto* discrete = dynamic_cast<const exp__DiscreteParameterValue*>(value))
        summary.Text(discrete->Value);
}

void AddConstraints(const exp__Constraints* constraints, Summary& summary)
{
    // Constraints must be present here; each constraint adds its reference, its value and its
    // label length.
    for (const exp__Constraint* constraint : constraints->Constraint) {
        AddReference(constraint->Parameter, summary);
        AddParameterValue(constraint->ParameterValue, summary);
        summary.Text(Size(constraint->Label));
    }
}

// ---- the kinds

void AddPoint(const exp__PointDataValue& point, Summary& summary)
{
    summary.Flag(True(point.Estimated));
    summary.Text(Size(point.UnitSymbol));
    AddParameters(point.Parameters, summary);
    // Each point adds its number and then, only if ValueParameters is present, every
    // parameter-value pair attached to it.
    for (const exp__PointValue* value : point.Point) {
        summary.Number(value->Value);
        if (!value->ValueParameters)
            continue;
        for (const exp__ParameterWithValue* at : value->ValueParameters->ParameterWithValue) {
            AddReference(at->Parameter, summary);
            AddParameterValue(at->ParameterValue, summary);
        }
    }
}

void AddRange(const exp__RangeDataValue& range, Summary& summary)
{
    // Absent bounds add 0, so a missing bound and a bound of zero look the same in the summary.
    summary.Number(range.LowValue ? *range.LowValue : 0);
    summary.Number(range.HighValue ? *range.HighValue : 0);
    summary.Text(Size(range.UnitSymbol));
    summary.Flag(True(range.Estimated));
}

void AddTabular(const exp__TabularDataValue& table, Summary& summary)
{
    // Both columns and rows must be present. Each column adds its text and its type string mapped
    // through ColumnTypeNumber.
    for (const exp__TabularColumn* column : table.columns->column) {
        summary.Text(column->__item);
        summary.Number(ColumnTypeNumber(Text(column->columnType)));
    }
    for (const exp__TabularRow* row : table.rows->row) {
        summary.Number(row->identity ? *row->identity : 0);
        for (const exp__TabularDataCell* cell : row->Cells->TabularDataCell) {
            const _exp__union_TabularDataCell& content = cell->union_TabularDataCell;
            // The discriminator picks which union member to dereference. A cell holding any other
            // member adds nothing.
            switch (cell->__union_TabularDataCell) {
            case SOAP_UNION__exp__union_TabularDataCell_ShortText:
                summary.Text(*content.ShortText);
                break;
            case SOAP_UNION__exp__union_TabularDataCell_Range:
                AddRange(*content.Range, summary);
                break;
            case SOAP_UNION__exp__union_TabularDataCell_Point:
                AddPoint(*content.Point, summary);
                break;
            }
        }
    }
}

void AddSeries(const exp__FloatFunctionalSeriesDataValue& functional, Summary& summary)
{
    AddParameters(functional.Parameters, summary);
    AddUnit(functional.Unit, summary);
    const exp__Graph* graph = functional.Graph;
    summary.Flag(True(graph->HideGraph));
    summary.Flag(True(graph->LogarithmicYAxis));
    for (const exp__Series* series : graph->Series) {
        // The second argument to DecorationNumber is 1 here and 3 in AddGridded.
        summary.Number(DecorationNumber(Text(series->decoration), 1));
        AddConstraints(series->Constraints, summary);
        for (const exp__XYDatum* datum : series->XYPoints->XYPoint) {
            AddParameterValue(datum->X, summary);
            summary.Flag(True(datum->Estimated));
            // A datum is either a point with one Y or a range with a lower and an upper Y; any
            // other subtype adds only its X and flag.
            if (auto* point = dynamic_cast<const exp__XYPoint*>(datum)) {
                summary.Number(point->Y);
            } else if (auto* range = dynamic_cast<const exp__XYRange*>(datum)) {
                summary.Number(range->LowerY);
                summary.Number(range->UpperY);
            }
        }
    }
    // The X-axis parameter is added after all series and must be present, unlike
    // DefaultXAxisParameter in AddGridded, which is checked first.
    AddParameter(graph->XAxisParameter, summary);
}

void AddGridded(const exp__FloatFunctionalGriddedDataValue& functional, Summary& summary)
{
    AddParameters(functional.Parameters, summary);
    AddUnit(functional.Unit, summary);
    summary.Number(DecorationNumber(Text(functional.decoration), 3));
    // Values are optional here, but each value's Constraints must be present.
    if (functional.Values) {
        for (const exp__FloatFunctionalValue* value : functional.Values->Value) {
            AddConstraints(value->Constraints, summary);
            summary.Flag(True(value->Estimated));
            if (auto* point = dynamic_cast<const exp__FloatFunctionalPointValue*>(value)) {
                summary.Number(point->Value);
            } else if (auto* range = dynamic_cast<const exp__FloatFunctionalRangedValue*>(value)) {
                summary.Number(range->Low);
                summary.Number(range->High);
            }
        }
    }
    if (functional.DefaultXAxisParameter)
        AddParameter(functional.DefaultXAxisParameter, summary);
}

// The kind of a value and what it holds; kKinds for a value of no known kind.
Kind AddContent(const exp__AttributeValue& attribute, Summary& summary)
{
    const _exp__union_AttributeValue& value = attribute.union_AttributeValue;
    switch (attribute.__union_AttributeValue) {
    case SOAP_UNION__exp__union_AttributeValue_PointDataValue:
        AddPoint(*value.PointDataValue, summary);
        return kPoint;
    case SOAP_UNION__exp__union_AttributeValue_RangeDataValue:
        AddRange(*value.RangeDataValue, summary);
        return kRange;
    case SOAP_UNION__exp__union_AttributeValue_IntegerDataValue:
        summary.Number(value.IntegerDataValue);
        return kInteger;
    case SOAP_UNION__exp__union_AttributeValue_LogicalDataValue:
        summary.Flag(value.LogicalDataValue);
        return kLogical;
    case SOAP_UNION__exp__union_AttributeValue_DiscreteDataValue:
        for (const exp__Discrete* choice : value.DiscreteDataValue->Discrete) {
            summary.Number(choice->order ? *choice->order : 0);
            summary.Text(choice->__item);
        }
        return kDiscrete;
    case SOAP_UNION__exp__union_AttributeValue_ShortTextDataValue:
        summary.Text(*value.ShortTextDataValue);
        return kShortText;
    case SOAP_UNION__exp__union_AttributeValue_LongTextDataValue:
        summary.Text(*value.LongTextDataValue);
        return kLongText;
    case SOAP_UNION__exp__union_AttributeValue_DateDataValue:
        // The date is converted to double so it goes through the same Number call as the other
        // numbers.
        summary.Number(static_cast<double>(value.DateDataValue));
        return kDate;
    case SOAP_UNION__exp__union_AttributeValue_HyperlinkDataValue:
        // The display string is mapped through DisplayNumber, the link value goes to Text as is,
        // and only the description's length is used.
        summary.Number(DisplayNumber(Text(value.HyperlinkDataValue->display)));
        summary.Text(value.HyperlinkDataValue->Value);
        summary.Text(Size(value.HyperlinkDataValue->Description));
        return kHyperlink;
    case SOAP_UNION__exp__union_AttributeValue_TabularDataValue:
        AddTabular(*value.TabularDataValue, summary);
        return kTabular;
    case SOAP_UNION__exp__union_AttributeValue_PictureDataValue:
        summary.Text(Size(value.PictureDataValue->contentType));
        summary.Text(Size(value.PictureDataValue->URL));
        return kPicture;
    case SOAP_UNION__exp__union_AttributeValue_FileDataValue:
        summary.Text(Size(value.FileDataValue->contentType));
        summary.Text(Size(value.FileDataValue->URL));
        summary.Text(Size(value.FileDataValue->fileName));
        summary.Text(Size(value.FileDataValue->description));
        return kFile;
    case SOAP_UNION__exp__union_AttributeValue_FloatFunctionalSeriesDataValue:
        AddSeries(*value.FloatFunctionalSeriesDataValue, summary);
        return kSeries;
    case SOAP_UNION__exp__union_AttributeValue_FloatFunctionalGriddedDataValue:
        AddGridded(*value.FloatFunctionalGriddedDataValue, summary);
        return kGridded;
    }
    return kKinds;
}

void AddValue(const exp__AttributeValue& attribute, Summary& summary)
{
    // AddContent adds the content first. For a value of unknown kind it has added nothing, and the
    // early return keeps it out of the counters, identity and name as well.
    const Kind kind = AddContent(attribute, summary);
    if (kind == kKinds)
        return;
    ++summary.values;
    ++summary.kinds[kind];
    summary.Number(attribute.AttributeIdentity);
    summary.Text(attribute.AttributeName);
}

class GsoapClient : public Client {
public:
    // The endpoint is base plus the service path of the row's operation. m_items and m_values are
    // the counts each answer is checked against.
    GsoapClient(const std::string& base, const Row& row)
        : m_proxy(SOAP_IO_KEEPALIVE | SOAP_C_UTFSTRING),
          m_endpoint(base + ServicePath(row.operation)),
          m_items(static_cast<std::size_t>(row.items)),
          m_values(static_cast<std::size_t>(row.values)),
          m_operation(row.operation)
    {
        // gSOAP refuses lists of more than 100,000 items unless told otherwise.
        m_proxy.soap->maxoccurs = std::max<std::size_t>(SOAP_MAXOCCURS, m_items);
        // dbKey is set on the tables request whatever the operation is.
        m_tablesRequest.dbKey = row.dbKey;
        if (row.operation == Operation::GetRecordAttributesByRef) {
            // The export request holds pointers into m_references, which point into m_identities,
            // so neither vector may be resized after this loop. With 3 items the identities are
            // kFirstRecord, kFirstRecord+1 and kFirstRecord+2.
            m_identities.resize(m_items);
            m_references.resize(m_items);
            for (std::size_t i = 0; i < m_items; ++i) {
                m_identities[i].recordHistoryIdentity = kFirstRecord + static_cast<int>(i);
                m_references[i].dbKey = row.dbKey;
                m_references[i].identity = &m_identities[i];
                m_exportRequest.recordReference.push_back(&m_references[i]);
            }
            m_exportRequest.binaryDataRepresentation = "URL";
        }
    }
    // Frees anything the context still holds when the client goes away.
    ~GsoapClient() override { m_proxy.destroy(); }

    bool Call(Summary* summary) override
    {
        // Any operation other than GetTables is sent as the export call.
        bool ok = m_operation == Operation::GetTables ? Tables(summary) : Export(summary);
        // Frees what the answer was read into.
        m_proxy.destroy();
        return ok;
    }

private:
    bool Tables(Summary* summary)
    {
        _brow__GetTablesResponse response;
        // A failed call and a missing tableDetails both return false before the summary is
        // touched.
        if (m_proxy.GetTables(m_endpoint.c_str(), nullptr, &m_tablesRequest, response) != SOAP_OK ||
            !response.tableDetails)
            return false;
        const std::vector<brow__TableDetail*>& tables = response.tableDetails->table;
        // With a null summary only the count check runs.
        if (summary) {
            summary->items = tables.size();
            for (const brow__TableDetail* table : tables) {
                summary->Number(table->table->tableIdentity);
                summary->Text(table->table->tableName);
                summary->Text(table->table->tableGUID);
                summary->Text(table->table->dbKey);
            }
        }
        // The answer must hold exactly m_items tables: a row of 10 items fails on 9 or on 11.
        return tables.size() == m_items;
    }

    bool Export(Summary* summary)
    {
        _exp__GetRecordAttributesByRefResponse response;
        if (m_proxy.GetRecordAttributesByRef(m_endpoint.c_str(), nullptr, &m_exportRequest, response) != SOAP_OK ||
            !response.results)
            return false;
        const std::vector<exp__RecordData*>& records = response.results->recordData;
        std::size_t values = 0;
        // Values are counted over every record whether or not a summary is given, including values
        // AddValue later skips as of unknown kind.
        for (const exp__RecordData* record : records)
            values += record->attributeValues->attributeValue.size();
        if (summary) {
            summary->items = records.size();
            for (const exp__RecordData* record : records) {
                summary->Number(record->record->identity->recordHistoryIdentity);
                summary->Text(record->record->dbKey);
                for (const exp__AttributeValue* value : record->attributeValues->attributeValue)
                    AddValue(*value, *summary);
            }
        }
        // Both counts must match exactly. For example, 2 records of 5 values each pass only when
        // the row has 2 items and 10 values.
        return records.size() == m_items && values == m_values;
    }

    BrowseProxy m_proxy;
    std::string m_endpoint;
    std::size_t m_items;
    std::size_t m_values;
    Operation m_operation;
    // Both requests are built once and reused on every call.
    _brow__GetTables m_tablesRequest;
    _exp__GetRecordAttributesByRef m_exportRequest;
    std::vector<hbt__RecordIdentity> m_identities;
    std::vector<hbt__RecordReference> m_references;
};

}  // namespace

// Hands the client back through the Client interface; the caller owns it.
std::unique_ptr<Client> MakeGsoapClient(const std::string& base, const Row& row)
{
    return std::make_unique<GsoapClient>(base, row);
}

}  // namespace peers
