/*
 * Holds the type codes and two registries for typed values. DataValueFactoryNew maps a type code
 * to the factory that reads that kind of value. ContainedDataValueFactory maps a value element's
 * local name to a type code. AttributeValue::StaticInit fills its own ContainedDataValueFactory
 * from the kValueElements table. After that, an AttributeValue read from an element turns the
 * first recognised child into a type code, and then into a value through that code's factory.
 * While s_factory is null, an AttributeValue gets no value.
 */
#include "KXDataValue.h"

#include <cstring>

#include "KXValueRegistration.h"
#include "hvxMessage.h"

// ---- AttributeTypes

const std::string AttributeTypes::POINT_TYPE_STRING = "POIN";
const std::string AttributeTypes::RANGE_TYPE_STRING = "RNGE";
const std::string AttributeTypes::FLOAT_FUNCTIONAL_TYPE_STRING = "FUNC";
const std::string AttributeTypes::INTEGER_TYPE_STRING = "INPT";
const std::string AttributeTypes::LOGICAL_TYPE_STRING = "LOGI";
const std::string AttributeTypes::DISCRETE_TYPE_STRING = "DISC";
const std::string AttributeTypes::SHORT_TEXT_TYPE_STRING = "STXT";
const std::string AttributeTypes::LONG_TEXT_TYPE_STRING = "LTXT";
const std::string AttributeTypes::DATE_TIME_TYPE_STRING = "DTTM";
const std::string AttributeTypes::HYPERLINK_TYPE_STRING = "HLNK";
const std::string AttributeTypes::PICTURE_TYPE_STRING = "PICT";
const std::string AttributeTypes::FILE_TYPE_STRING = "FILE";
const std::string AttributeTypes::DISCRETE_FUNCTIONAL_TYPE_STRING = "DSFN";
const std::string AttributeTypes::MATHS_FUNCTIONAL_TYPE_STRING = "MAFN";
const std::string AttributeTypes::TABULAR_TYPE_STRING = "TABL";
const std::string AttributeTypes::LIST_TYPE_STRING = "LIST";
const std::string AttributeTypes::EMPTY_TYPE_STRING = "EMPT";
const std::string AttributeTypes::LINK_TYPE_STRING = "LINK";
const std::string AttributeTypes::FLOAT_FUNCTIONAL_SERIES_TYPE_STRING = "FLOAT_FUNCTIONAL_SERIES";
const std::string AttributeTypes::FLOAT_FUNCTIONAL_GRIDDED_TYPE_STRING = "FLOAT_FUNCTIONAL_GRIDDED";

// ---- IDataValue

IDataValue::IDataValue() = default;
IDataValue::~IDataValue() = default;

std::string IDataValue::GetImportNodeName() const { return GetNodeName(); }

int IDataValue::GetDataVersionNo() const { return m_dataVersionNumber; }
bool IDataValue::IsApplicable() const { return !m_notApplicable; }
bool IDataValue::IsFallback() const { return m_fallback; }
bool IDataValue::IsDataVersionAvailable() const { return m_dataVersionAvailable; }

// Chained reads on a MessageReader of the value's own element. The version number is read together
// with m_dataVersionAvailable, so a number that was read can be told apart from the default of -1.
void IDataValue::LoadCommonAttributes(const XmlNode<char>* element)
{
    MessageReader(element)
        .AttrBool("isNotApplicable", &m_notApplicable)
        .AttrOptional("dataVersionNumber", &m_dataVersionNumber, &m_dataVersionAvailable)
        .AttrBool("isFallback", &m_fallback);
}

// Copies only the four common fields; a derived value's own fields need its own assignment.
IDataValue& IDataValue::operator=(const IDataValue& other)
{
    m_dataVersionNumber = other.m_dataVersionNumber;
    m_notApplicable = other.m_notApplicable;
    m_fallback = other.m_fallback;
    m_dataVersionAvailable = other.m_dataVersionAvailable;
    return *this;
}

// ---- DataValueFactoryNew

std::unordered_map<std::string, DataValueFactoryNew*, StringAHashI, StringACompareI> DataValueFactoryNew::s_factories;

DataValueFactoryNew::DataValueFactoryNew(const std::string& type) : m_type(type) {}
DataValueFactoryNew::~DataValueFactoryNew() = default;

// Looks the code up with the map's own hash and comparison, then hands the element to that
// factory's CreateInstance. For a TypedDataValueFactory<T>, that calls T::CreateOne. An
// unregistered code gives a null pointer, and the element is never read.
SmartPtr<IDataValue> DataValueFactoryNew::CreateOne(const std::string& type, const XmlNode<char>* element)
{
    auto found = s_factories.find(type);
    if (found == s_factories.end())
        return SmartPtr<IDataValue>();
    return found->second->CreateInstance(element);
}

// ---- ContainedDataValueFactory

ContainedDataValueFactory::ContainedDataValueFactory() = default;
ContainedDataValueFactory::~ContainedDataValueFactory() = default;

// The registration helpers add rows in table order, so when a name repeats, the earlier row's code
// is the one kept.
void ContainedDataValueFactory::RegisterType(const std::string& name, const std::string& type)
{
    m_types.emplace(name, type);
}

SmartPtr<IDataValue> ContainedDataValueFactory::CreateOne(const XmlNode<char>* element, std::string* type)
{
    // Every child of every value passes here. A registry holds a dozen names
    // and never changes after start-up: comparing the local name in place
    // with each costs less than hashing a copy of it.
    if (!element)
        return SmartPtr<IDataValue>();
    const char* name = element->Name();
    std::size_t size = element->NameSize();
    // Drops everything up to and including the first colon, so prefixed and unprefixed elements
    // match the same entry. For "hbt:IntegerDataValue" (size 20), the colon is at offset 3, local
    // starts at offset 4, and size becomes 16. The size test keeps memchr off an empty name.
    if (const void* colon = size ? std::memchr(name, ':', size) : nullptr) {
        const char* local = static_cast<const char*>(colon) + 1;
        size -= static_cast<std::size_t>(local - name);
        name = local;
    }
    // Length is compared before bytes, so the match is exact and case-sensitive, unlike the code
    // lookup in DataValueFactoryNew. Names are unique keys, so at most one entry can match.
    for (const auto& entry : m_types) {
        if (entry.first.size() != size || std::memcmp(entry.first.data(), name, size) != 0)
            continue;
        if (type)
            *type = entry.second;
        return DataValueFactoryNew::CreateOne(entry.second, element);
    }
    return SmartPtr<IDataValue>();
}

// ---- AttributeValue

namespace {

// Put into m_dataType when no child element had a registered name.
const char kUnsupportedDataType[] = "UNSUPPORTED DATA TYPE";

}  // namespace

// Starts null; the reading constructor tests it before use.
ContainedDataValueFactory* AttributeValue::s_factory = nullptr;

AttributeValue::AttributeValue() = default;
AttributeValue::~AttributeValue() = default;

// Tries the children in document order and keeps the first one that yields a value. Every child
// with a known name overwrites m_dataType. So if none yields a value, the type is that of the last
// known child, and the fallback text is used only when no child's name was known.
AttributeValue::AttributeValue(const XmlNode<char>* element) : AttributeIdentifier(element)
{
    // Before start-up (or after shutdown) no value element is known.
    if (element && s_factory) {
        for (const XmlNode<char>* child = element->FirstNode(); child; child = child->NextSibling()) {
            m_dataValue = s_factory->CreateOne(child, &m_dataType);
            if (m_dataValue)
                break;
        }
    }
    // Set last: the long fallback text would cost every value an allocation.
    if (m_dataType.empty())
        m_dataType = kUnsupportedDataType;
}

// MessageFactory is a friend, which lets it reach the private reading constructor.
SmartPtr<AttributeValue> AttributeValue::CreateOne(const XmlNode<char>* element)
{
    return MessageFactory::CreateOne<AttributeValue>(element);
}

// Copies the smart pointer, so afterwards both attribute values share one IDataValue object.
AttributeValue& AttributeValue::operator=(const AttributeValue& other)
{
    AttributeIdentifier::operator=(other);
    m_dataType = other.m_dataType;
    m_dataValue = other.m_dataValue;
    return *this;
}

std::string AttributeValue::GetDataType() const { return m_dataType; }
SmartPtr<IDataValue> AttributeValue::GetDataValue() const { return m_dataValue; }
void AttributeValue::SetDataValue(IDataValue* value) { m_dataValue = SmartPtr<IDataValue>(value); }

// Without a value nothing marks the attribute not applicable.
bool AttributeValue::IsApplicable() const { return m_dataValue ? m_dataValue->IsApplicable() : true; }

void AttributeValue::StaticInit() { StartContainedTypes(s_factory, RegisterTypes); }

void AttributeValue::StaticShutdown() { StopRegistry(s_factory); }

void AttributeValue::RegisterTypes() { RegisterValueElements(s_factory, &ValueElementRow::attributeValue); }

// ---- element names of the three registries

namespace {

// An answer attribute never holds a list, empty or linked-records value; a
// cell never a tabular, functional or linked-records value; a list item none
// of these five kinds.
const ValueElementRow kValueElements[] = {
    {AttributeTypes::INTEGER_TYPE_STRING, "IntegerDataValue", "Integer", "Integer"},
    {AttributeTypes::RANGE_TYPE_STRING, "RangeDataValue", "Range", "Range"},
    {AttributeTypes::POINT_TYPE_STRING, "PointDataValue", "Point", "Point"},
    {AttributeTypes::TABULAR_TYPE_STRING, "TabularDataValue", nullptr, nullptr},
    {AttributeTypes::LOGICAL_TYPE_STRING, "LogicalDataValue", "Logical", "Logical"},
    {AttributeTypes::SHORT_TEXT_TYPE_STRING, "ShortTextDataValue", "ShortText", "ShortText"},
    {AttributeTypes::LONG_TEXT_TYPE_STRING, "LongTextDataValue", "LongText", "LongText"},
    {AttributeTypes::HYPERLINK_TYPE_STRING, "HyperlinkDataValue", "Hyperlink", "Hyperlink"},
    {AttributeTypes::DISCRETE_TYPE_STRING, "DiscreteDataValue", "Discrete", "Discrete"},
    {AttributeTypes::DATE_TIME_TYPE_STRING, "DateDataValue", "Date", "Date"},
    {AttributeTypes::FILE_TYPE_STRING, "FileDataValue", "File", "File"},
    {AttributeTypes::PICTURE_TYPE_STRING, "PictureDataValue", "Picture", "Picture"},
    {AttributeTypes::FLOAT_FUNCTIONAL_SERIES_TYPE_STRING, "FloatFunctionalSeriesDataValue", nullptr, nullptr},
    {AttributeTypes::FLOAT_FUNCTIONAL_GRIDDED_TYPE_STRING, "FloatFunctionalGriddedDataValue", nullptr, nullptr},
    {AttributeTypes::LIST_TYPE_STRING, nullptr, "List", nullptr},
    {AttributeTypes::EMPTY_TYPE_STRING, nullptr, "Empty", nullptr},
};

}  // namespace

// The column is a pointer to a member of ValueElementRow, so one table serves all three
// registries. Each registry takes only the names its column gives. A null name leaves that row's
// code out of the registry, and a null registry is left alone.
void RegisterValueElements(ContainedDataValueFactory* registry, const char* ValueElementRow::*column)
{
    if (!registry)
        return;
    for (const ValueElementRow& row : kValueElements) {
        if (const char* name = row.*column)
            registry->RegisterType(name, row.type);
    }
}
