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

void AddPoints(const exp__PointDataValue& point, Summary& summary)
{
    for (const exp__PointValue* value : point.Point)
        summary.numbers += value->Value;
    summary.texts += point.UnitSymbol ? point.UnitSymbol->size() : 0;
}

void AddValue(const exp__AttributeValue& attribute, Summary& summary)
{
    const _exp__union_AttributeValue& value = attribute.union_AttributeValue;
    summary.numbers += attribute.AttributeIdentity;
    summary.texts += attribute.AttributeName.size();
    ++summary.values;
    switch (attribute.__union_AttributeValue) {
    case SOAP_UNION__exp__union_AttributeValue_PointDataValue:
        ++summary.kinds[kPoint];
        AddPoints(*value.PointDataValue, summary);
        summary.trues += value.PointDataValue->Estimated && *value.PointDataValue->Estimated;
        break;
    case SOAP_UNION__exp__union_AttributeValue_RangeDataValue: {
        const exp__RangeDataValue& range = *value.RangeDataValue;
        ++summary.kinds[kRange];
        summary.numbers += (range.LowValue ? *range.LowValue : 0) + (range.HighValue ? *range.HighValue : 0);
        summary.texts += range.UnitSymbol ? range.UnitSymbol->size() : 0;
        summary.trues += range.Estimated && *range.Estimated;
        break;
    }
    case SOAP_UNION__exp__union_AttributeValue_IntegerDataValue:
        ++summary.kinds[kInteger];
        summary.numbers += value.IntegerDataValue;
        break;
    case SOAP_UNION__exp__union_AttributeValue_LogicalDataValue:
        ++summary.kinds[kLogical];
        summary.trues += value.LogicalDataValue;
        break;
    case SOAP_UNION__exp__union_AttributeValue_DiscreteDataValue:
        ++summary.kinds[kDiscrete];
        for (const exp__Discrete* choice : value.DiscreteDataValue->Discrete) {
            summary.numbers += choice->order ? *choice->order : 0;
            summary.texts += choice->__item.size();
        }
        break;
    case SOAP_UNION__exp__union_AttributeValue_ShortTextDataValue:
        ++summary.kinds[kShortText];
        summary.texts += value.ShortTextDataValue->size();
        break;
    case SOAP_UNION__exp__union_AttributeValue_LongTextDataValue:
        ++summary.kinds[kLongText];
        summary.texts += value.LongTextDataValue->size();
        break;
    case SOAP_UNION__exp__union_AttributeValue_DateDataValue:
        ++summary.kinds[kDate];
        summary.numbers += static_cast<double>(value.DateDataValue);
        break;
    case SOAP_UNION__exp__union_AttributeValue_HyperlinkDataValue:
        ++summary.kinds[kHyperlink];
        summary.texts += value.HyperlinkDataValue->Value.size() +
                         (value.HyperlinkDataValue->Description ? value.HyperlinkDataValue->Description->size() : 0);
        break;
    case SOAP_UNION__exp__union_AttributeValue_TabularDataValue: {
        const exp__TabularDataValue& table = *value.TabularDataValue;
        ++summary.kinds[kTabular];
        for (const std::string& column : table.columns->column)
            summary.texts += column.size();
        for (const exp__TabularRow* row : table.rows->row) {
            summary.numbers += row->identity ? *row->identity : 0;
            for (const exp__TabularDataCell* cell : row->Cells->TabularDataCell) {
                if (cell->__union_TabularDataCell == SOAP_UNION__exp__union_TabularDataCell_ShortText)
                    summary.texts += cell->union_TabularDataCell.ShortText->size();
                else if (cell->__union_TabularDataCell == SOAP_UNION__exp__union_TabularDataCell_Point)
                    AddPoints(*cell->union_TabularDataCell.Point, summary);
            }
        }
        break;
    }
    default:
        --summary.values;
    }
}

class GsoapClient : public Client {
public:
    GsoapClient(const std::string& base, const Row& row)
        : m_proxy(SOAP_IO_KEEPALIVE | SOAP_C_UTFSTRING),
          m_endpoint(base + ServicePath(row.operation)),
          m_items(static_cast<std::size_t>(row.items)),
          m_operation(row.operation)
    {
        // gSOAP refuses lists of more than 100,000 items unless told otherwise.
        m_proxy.soap->maxoccurs = std::max<std::size_t>(SOAP_MAXOCCURS, m_items);
        m_tablesRequest.dbKey = row.dbKey;
        if (row.operation == Operation::GetRecordAttributesByRef) {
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
    ~GsoapClient() override { m_proxy.destroy(); }

    bool Call(Summary* summary) override
    {
        bool ok = m_operation == Operation::GetTables ? Tables(summary) : Export(summary);
        // Frees what the answer was read into.
        m_proxy.destroy();
        return ok;
    }

private:
    bool Tables(Summary* summary)
    {
        _brow__GetTablesResponse response;
        if (m_proxy.GetTables(m_endpoint.c_str(), nullptr, &m_tablesRequest, response) != SOAP_OK ||
            !response.tableDetails)
            return false;
        const std::vector<brow__TableDetail*>& tables = response.tableDetails->table;
        if (summary) {
            summary->items = tables.size();
            for (const brow__TableDetail* table : tables) {
                summary->numbers += table->table->tableIdentity;
                summary->texts +=
                    table->table->tableName.size() + table->table->tableGUID.size() + table->table->dbKey.size();
            }
        }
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
        for (const exp__RecordData* record : records)
            values += record->attributeValues->attributeValue.size();
        if (summary) {
            summary->items = records.size();
            for (const exp__RecordData* record : records) {
                summary->numbers += record->record->identity->recordHistoryIdentity;
                summary->texts += record->record->dbKey.size();
                for (const exp__AttributeValue* value : record->attributeValues->attributeValue)
                    AddValue(*value, *summary);
            }
        }
        return records.size() == m_items && values == m_items * kValuesPerRecord;
    }

    BrowseProxy m_proxy;
    std::string m_endpoint;
    std::size_t m_items;
    Operation m_operation;
    _brow__GetTables m_tablesRequest;
    _exp__GetRecordAttributesByRef m_exportRequest;
    std::vector<hbt__RecordIdentity> m_identities;
    std::vector<hbt__RecordReference> m_references;
};

}  // namespace

std::unique_ptr<Client> MakeGsoapClient(const std::string& base, const Row& row)
{
    return std::make_unique<GsoapClient>(base, row);
}

}  // namespace peers
