// The toolkit's typed calls: a session, the operation object and the request
// object made once, one typed response per call.

#include "KXBrowseOperations.h"
#include "KXDataExportOperations.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXSession.h"
#include "KXTabularValue.h"
#include "KXTextValues.h"
#include "peers.h"

namespace peers {
namespace {

template <class T>
T* As(const SmartPtr<IDataValue>& value)
{
    return dynamic_cast<T*>(value.Get());
}

bool Succeeded(const SmartPtr<ServiceLayerResponse>& outcome)
{
    return outcome && outcome->GetResponseCode() == 200;
}

void AddPoints(PointDataType& point, Summary& summary)
{
    for (const SmartPtr<PointValueWithParameters>& value : point.AccessPoints())
        summary.numbers += value->GetValue();
    summary.texts += point.GetUnitSymbol().size();
}

void AddValue(const AttributeValue& attribute, Summary& summary)
{
    const SmartPtr<IDataValue> value = attribute.GetDataValue();
    summary.numbers += attribute.GetAttributeID();
    summary.texts += attribute.GetAttributeName().size();
    ++summary.values;
    if (auto* point = As<PointDataType>(value)) {
        ++summary.kinds[kPoint];
        AddPoints(*point, summary);
        summary.trues += point->IsEstimated();
    } else if (auto* range = As<RangeDataType>(value)) {
        ++summary.kinds[kRange];
        summary.numbers += range->GetLow() + range->GetHigh();
        summary.texts += range->GetUnitSymbol().size();
        summary.trues += range->IsEstimated();
    } else if (auto* integer = As<IntegerDataType>(value)) {
        ++summary.kinds[kInteger];
        summary.numbers += integer->GetValue();
    } else if (auto* logical = As<LogicalDataType>(value)) {
        ++summary.kinds[kLogical];
        summary.trues += logical->GetValue();
    } else if (auto* discrete = As<DiscreteDataType>(value)) {
        ++summary.kinds[kDiscrete];
        for (const SmartPtr<DiscreteValue>& choice : discrete->AccessDiscreteValues()) {
            summary.numbers += choice->GetOrder();
            summary.texts += choice->GetValue().size();
        }
    } else if (auto* text = As<ShortTextDataType>(value)) {
        ++summary.kinds[kShortText];
        summary.texts += text->GetValue().size();
    } else if (auto* longText = As<LongTextDataType>(value)) {
        ++summary.kinds[kLongText];
        summary.texts += longText->GetValue().size();
    } else if (auto* date = As<DateTimeDataType>(value)) {
        ++summary.kinds[kDate];
        summary.numbers += DateSeconds(date->GetValue());
    } else if (auto* link = As<HyperlinkDataType>(value)) {
        ++summary.kinds[kHyperlink];
        summary.texts += link->GetValue().size() + link->GetDescription().size();
    } else if (auto* table = As<TabularDataType>(value)) {
        ++summary.kinds[kTabular];
        for (const SmartPtr<TabularColumn>& column : table->GetColumns())
            summary.texts += column->GetName().size();
        for (const SmartPtr<TabularDataRow>& row : table->GetRows()) {
            summary.numbers += row->GetIdentity();
            for (const SmartPtr<TabularDataCell>& cell : row->GetData()) {
                if (auto* cellText = As<ShortTextDataType>(cell->GetData()))
                    summary.texts += cellText->GetValue().size();
                else if (auto* cellPoint = As<PointDataType>(cell->GetData()))
                    AddPoints(*cellPoint, summary);
            }
        }
    } else {
        --summary.values;
    }
}

class Tables : public Client {
public:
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
        GetTablesResponse response;
        m_operation.RequestTables(m_request, &response);
        const std::vector<SmartPtr<TableDetail>>& tables = response.AccessTableDetails();
        if (summary) {
            summary->items = tables.size();
            for (const SmartPtr<TableDetail>& table : tables) {
                const SmartPtr<TableReference> reference = table->GetTableReference();
                summary->numbers += reference->GetTableID();
                summary->texts += reference->GetTableName().size() + reference->GetTableGUID().size() +
                                  reference->GetDBKey().size();
            }
        }
        return Succeeded(response.GetServiceLayerResponse()) && tables.size() == m_tables;
    }

private:
    SmartPtr<KXSession> m_session;
    GetTablesImpl m_operation;
    SmartPtr<GetTables> m_request;
    std::size_t m_tables;
};

class Export : public Client {
public:
    Export(const std::string& base, const Row& row)
        : m_session(KXSession::CreateOne(base, KXSLAuth_Annonymous::CreateOne())),
          m_operation(m_session.Get()),
          m_request(new GetRecordAttributesByRefRequest()),
          m_records(static_cast<std::size_t>(row.items))
    {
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
        std::size_t values = 0;
        for (const SmartPtr<RecordData>& record : records)
            values += record->AccessAttributeValues().size();
        if (summary) {
            summary->items = records.size();
            for (const SmartPtr<RecordData>& record : records) {
                const SmartPtr<RecordReference> reference = record->GetRecordReference();
                summary->numbers += reference->GetIdentity();
                summary->texts += reference->GetDBKey().size();
                for (const SmartPtr<AttributeValue>& value : record->AccessAttributeValues())
                    AddValue(*value, *summary);
            }
        }
        return Succeeded(response.GetServiceLayerResponse()) && records.size() == m_records &&
               values == m_records * kValuesPerRecord;
    }

private:
    SmartPtr<KXSession> m_session;
    GetRecordAttributesByRefImpl m_operation;
    SmartPtr<GetRecordAttributesByRefRequest> m_request;
    std::size_t m_records;
};

}  // namespace

std::unique_ptr<Client> MakeToolkitClient(const std::string& base, const Row& row)
{
    if (row.operation == Operation::GetTables)
        return std::make_unique<Tables>(base, row);
    return std::make_unique<Export>(base, row);
}

}  // namespace peers
