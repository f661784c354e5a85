/*
 * Implements a series of X/Y data that is read from and written to service messages. XYDatum holds
 * the shared part, an X parameter value and an estimated flag, and XYPoint and XYRange add one Y
 * or a lower and an upper Y. Each subclass constructor reads the base part first through the
 * XYDatum node constructor. Each subclass writer calls the base writer before adding its own type
 * attribute and Y elements. XYData keeps a mixed list of both kinds and picks which subclass to
 * build for each child from that child's type attribute.
 */
#include "KXXYData.h"

#include "hvxMessage.h"

namespace {

// Returned by XYData::GetType when the list holds no non-null datum; it lies past both
// enumerators, so kDataTypeTexts has no entry for it.
constexpr int kNoDatum = 2;

const EnumText<XYDatum::eDataType> kDataTypeTexts[] = {
    {XYDatum::XYPoint, "XYPoint"},
    {XYDatum::XYRange, "XYRange"},
};

}  // namespace

// ---- XYDatum

XYDatum::XYDatum() : m_x(new ParameterValue()) {}
XYDatum::~XYDatum() = default;

// Unlike the default constructor, this one does not allocate m_x; X comes only from the
// EagerObject read.
XYDatum::XYDatum(const XmlNode<char>* node)
{
    MessageReader(node).Bool("Estimated", &m_isEstimated).EagerObject("X", &m_x);
}

void XYDatum::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    // X is written first and then Estimated, and subclasses append their Y elements after both.
    w.ObjectAlways("hbt:X", m_x);
    w.Bool("hbt:Estimated", m_isEstimated);
}

XYDatum& XYDatum::operator=(const XYDatum& other)
{
    m_x = other.m_x;
    m_isEstimated = other.m_isEstimated;
    return *this;
}

SmartPtr<ParameterValue> XYDatum::GetParameterValue() const { return m_x; }
void XYDatum::SetParameterValue(SmartPtr<ParameterValue> x) { m_x = x; }
bool XYDatum::GetIsEstimated() const { return m_isEstimated; }

// ---- XYPoint

XYPoint::XYPoint() = default;
XYPoint::~XYPoint() = default;

XYPoint::XYPoint(const XmlNode<char>* node) : XYDatum(node)
{
    MessageReader(node).Double("Y", &m_y);
}

SmartPtr<XYPoint> XYPoint::CreateOne(const XmlNode<char>* node) { return MessageFactory::CreateOne<XYPoint>(node); }

void XYPoint::CreateXMLNode(XmlNode<char>* element) const
{
    XYDatum::CreateXMLNode(element);
    // The type attribute names the subclass, so XYData's reader, which looks for the word XYPoint
    // or XYRange, can rebuild the right class.
    MessageWriter(element).AttrText("xsi:type", "hbt:XYPoint").Double("hbt:Y", m_y);
}

XYDatum::eDataType XYPoint::GetType() const { return XYDatum::XYPoint; }

XYPoint& XYPoint::operator=(const XYPoint& other)
{
    XYDatum::operator=(other);
    m_y = other.m_y;
    return *this;
}

double XYPoint::GetY() const { return m_y; }
void XYPoint::SetY(const double& y) { m_y = y; }

// ---- XYRange

XYRange::XYRange() = default;
XYRange::~XYRange() = default;

XYRange::XYRange(const XmlNode<char>* node) : XYDatum(node)
{
    MessageReader(node).Double("LowerY", &m_lowerY).Double("UpperY", &m_upperY);
}

SmartPtr<XYRange> XYRange::CreateOne(const XmlNode<char>* node) { return MessageFactory::CreateOne<XYRange>(node); }

void XYRange::CreateXMLNode(XmlNode<char>* element) const
{
    XYDatum::CreateXMLNode(element);
    MessageWriter(element)
        .AttrText("xsi:type", "hbt:XYRange")
        .Double("hbt:LowerY", m_lowerY)
        .Double("hbt:UpperY", m_upperY);
}

XYDatum::eDataType XYRange::GetType() const { return XYDatum::XYRange; }

XYRange& XYRange::operator=(const XYRange& other)
{
    XYDatum::operator=(other);
    m_lowerY = other.m_lowerY;
    m_upperY = other.m_upperY;
    return *this;
}

double XYRange::GetLowerY() const { return m_lowerY; }
void XYRange::SetLowerY(const double& lowerY) { m_lowerY = lowerY; }
double XYRange::GetUpperY() const { return m_upperY; }
void XYRange::SetUpperY(const double& upperY) { m_upperY = upperY; }

// ---- XYData

XYData::XYData() = default;
XYData::~XYData() = default;

XYData::XYData(const XmlNode<char>* node)
{
    const std::string pointText = GetTypeAsString(XYDatum::XYPoint);
    const std::string rangeText = GetTypeAsString(XYDatum::XYRange);
    MessageReader(node).ForEach("XYPoint", [&](const MessageReader& item) {
        // Any prefix is accepted: the type is found by substring. A datum
        // without a type holds neither word and is skipped.
        std::string type;
        item.AttrText("type", &type);
        SmartPtr<XYDatum> datum;
        // Range is tested before point, so a type text that holds both words ends up as an
        // XYPoint. For "hbt:XYRange" only this first test matches, and an XYRange is kept.
        if (type.find(rangeText) != std::string::npos)
            datum = ::XYRange::CreateOne(item.Node());
        if (type.find(pointText) != std::string::npos)
            datum = ::XYPoint::CreateOne(item.Node());
        if (datum)
            m_data.push_back(datum);
    });
}

SmartPtr<XYData> XYData::CreateOne(const XmlNode<char>* node) { return MessageFactory::CreateOne<XYData>(node); }

void XYData::CreateXMLNode(XmlNode<char>* element) const
{
    // Every datum element has this name; its xsi:type tells range from point.
    MessageWriter(element).Items("hbt:XYPoint", m_data);
}

XYData& XYData::operator=(const XYData& other)
{
    m_data = other.m_data;
    return *this;
}

// Callers can change the list directly and bypass AddXYPoint's null check, which is why GetType
// skips null entries.
std::vector<SmartPtr<XYDatum>>& XYData::AccessXYPoints() { return m_data; }

void XYData::AddXYPoint(SmartPtr<XYDatum> datum)
{
    if (datum)
        m_data.push_back(datum);
}

XYDatum::eDataType XYData::GetType() const
{
    // Only the first non-null datum decides, even when points and ranges are mixed; for a list of
    // null, XYRange, XYPoint the result is XYRange.
    for (const SmartPtr<XYDatum>& datum : m_data) {
        if (datum)
            return datum->GetType();
    }
    return static_cast<XYDatum::eDataType>(kNoDatum);
}

std::string XYData::GetTypeAsString(XYDatum::eDataType type) const
{
    return EnumToText(kDataTypeTexts, type, "Unknown");
}
