/*
 * Implements the functional data values: a base holding unit information and parameters, and a
 * series kind and a gridded kind that add a graph or a grid of values. Each kind is read from a
 * response node by its protected constructor, which first runs the base constructor on the same
 * node and then reads its own children. Writing follows the same order: the base children come
 * first, then a fixed isNotApplicable attribute and the kind's own children. StaticInit registers
 * each kind's factory under the type string that GetTypeString also returns, and StaticShutdown
 * hands it to StopRegistry.
 */
#include "KXFunctionalTypes.h"

#include "KXValueRegistration.h"
#include "hvxMessage.h"

// Null until StaticInit starts the factory; StaticShutdown passes it to StopRegistry.
TypedDataValueFactory<FloatFunctionalSeriesDataType>* FloatFunctionalSeriesDataType::s_factory = nullptr;
TypedDataValueFactory<FloatFunctionalGriddedDataType>* FloatFunctionalGriddedDataType::s_factory = nullptr;

// ---- FloatFunctionalDataType

FloatFunctionalDataType::FloatFunctionalDataType()
    : m_unitInformation(new UnitInformation()), m_parameters(new Parameters())
{
}
FloatFunctionalDataType::~FloatFunctionalDataType() = default;

// Unlike the default constructor, this one allocates nothing itself; the unit and parameters come
// from EagerObject reading the Unit and Parameters children.
FloatFunctionalDataType::FloatFunctionalDataType(const XmlNode<char>* node)
{
    // The common value attributes are not read: the service sends them fixed.
    MessageReader(node).EagerObject("Unit", &m_unitInformation).EagerObject("Parameters", &m_parameters);
}

void FloatFunctionalDataType::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    // Both children use ObjectAlways, unlike the optional Object used for the gridded default
    // X-axis parameter.
    w.ObjectAlways("hbt:Parameters", m_parameters);
    w.ObjectAlways("hbt:Unit", m_unitInformation);
}

FloatFunctionalDataType& FloatFunctionalDataType::operator=(const FloatFunctionalDataType& other)
{
    m_unitInformation = other.m_unitInformation;
    m_parameters = other.m_parameters;
    return *this;
}

SmartPtr<UnitInformation> FloatFunctionalDataType::GetUnitInformation() const { return m_unitInformation; }
void FloatFunctionalDataType::SetUnitInformation(const SmartPtr<UnitInformation>& unitInformation)
{
    m_unitInformation = unitInformation;
}
SmartPtr<Parameters> FloatFunctionalDataType::GetParameters() const { return m_parameters; }
void FloatFunctionalDataType::SetParameters(const SmartPtr<Parameters>& parameters) { m_parameters = parameters; }

// ---- FloatFunctionalSeriesDataType

FloatFunctionalSeriesDataType::FloatFunctionalSeriesDataType() : m_graph(new FloatFunctionalSeriesGraph()) {}
FloatFunctionalSeriesDataType::~FloatFunctionalSeriesDataType() = default;

// The base constructor has already read Unit and Parameters from this node, so only the Graph
// child is left.
FloatFunctionalSeriesDataType::FloatFunctionalSeriesDataType(const XmlNode<char>* node)
    : FloatFunctionalDataType(node)
{
    MessageReader(node).EagerObject("Graph", &m_graph);
}

SmartPtr<FloatFunctionalSeriesDataType> FloatFunctionalSeriesDataType::CreateOne(const XmlNode<char>* node)
{
    // MessageFactory is a friend, so it can call the protected node constructor.
    return MessageFactory::CreateOne<FloatFunctionalSeriesDataType>(node);
}

void FloatFunctionalSeriesDataType::CreateXMLNode(XmlNode<char>* element) const
{
    FloatFunctionalDataType::CreateXMLNode(element);
    MessageWriter w(element);
    // The base writer does not write this attribute, so each kind adds it after the base children.
    w.AttrText("hbt:isNotApplicable", "false");
    w.ObjectAlways("hbt:Graph", m_graph);
}

std::string FloatFunctionalSeriesDataType::GetNodeName() const { return "FloatFunctionalSeriesDataValue"; }
std::string FloatFunctionalSeriesDataType::GetTypeString() const
{
    // The same string StaticInit registers the factory under, so the written type and the registry
    // key match.
    return AttributeTypes::FLOAT_FUNCTIONAL_SERIES_TYPE_STRING;
}

FloatFunctionalSeriesDataType& FloatFunctionalSeriesDataType::operator=(const FloatFunctionalSeriesDataType& other)
{
    // Runs the base assignment first, so the unit and parameters are copied as well as the graph.
    FloatFunctionalDataType::operator=(other);
    m_graph = other.m_graph;
    return *this;
}

SmartPtr<FloatFunctionalSeriesGraph> FloatFunctionalSeriesDataType::GetGraph() const { return m_graph; }
void FloatFunctionalSeriesDataType::SetGraph(const SmartPtr<FloatFunctionalSeriesGraph>& graph) { m_graph = graph; }

void FloatFunctionalSeriesDataType::StaticInit()
{
    // Must run before the registry can build series values.
    StartTypedFactory(s_factory, AttributeTypes::FLOAT_FUNCTIONAL_SERIES_TYPE_STRING);
}

void FloatFunctionalSeriesDataType::StaticShutdown() { StopRegistry(s_factory); }

// ---- FloatFunctionalGriddedDataType

FloatFunctionalGriddedDataType::FloatFunctionalGriddedDataType() = default;
FloatFunctionalGriddedDataType::~FloatFunctionalGriddedDataType() = default;

// Values and DefaultXAxisParameter use Object rather than the EagerObject used by the base, and
// decoration is parsed with GraphDecoration::FromString.
FloatFunctionalGriddedDataType::FloatFunctionalGriddedDataType(const XmlNode<char>* node)
    : FloatFunctionalDataType(node)
{
    MessageReader(node)
        .Object("Values", &m_values)
        .Object("DefaultXAxisParameter", &m_defaultXAxisParameter)
        .AttrEnum("decoration", &m_decoration, GraphDecoration::FromString);
}

SmartPtr<FloatFunctionalGriddedDataType> FloatFunctionalGriddedDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<FloatFunctionalGriddedDataType>(node);
}

void FloatFunctionalGriddedDataType::CreateXMLNode(XmlNode<char>* element) const
{
    FloatFunctionalDataType::CreateXMLNode(element);
    MessageWriter w(element);
    w.AttrText("hbt:isNotApplicable", "false");
    w.ObjectAlways("hbt:Values", m_values);
    // The default X-axis parameter is optional, while Values is written every time; decoration is
    // written with GraphDecoration::ToString, the inverse of the reader.
    w.Object("hbt:DefaultXAxisParameter", m_defaultXAxisParameter)
        .AttrEnum("hbt:decoration", m_decoration, GraphDecoration::ToString);
}

std::string FloatFunctionalGriddedDataType::GetNodeName() const { return "FloatFunctionalGriddedDataValue"; }
std::string FloatFunctionalGriddedDataType::GetTypeString() const
{
    return AttributeTypes::FLOAT_FUNCTIONAL_GRIDDED_TYPE_STRING;
}

FloatFunctionalGriddedDataType& FloatFunctionalGriddedDataType::operator=(const FloatFunctionalGriddedDataType& other)
{
    FloatFunctionalDataType::operator=(other);
    m_values = other.m_values;
    m_defaultXAxisParameter = other.m_defaultXAxisParameter;
    // Copies the decoration as well, so an assigned value keeps NotGiven only if the source had
    // it.
    m_decoration = other.m_decoration;
    return *this;
}

SmartPtr<FloatFunctionalValues> FloatFunctionalGriddedDataType::GetValues() const { return m_values; }
void FloatFunctionalGriddedDataType::SetValues(const SmartPtr<FloatFunctionalValues>& values) { m_values = values; }
SmartPtr<ParameterInformation> FloatFunctionalGriddedDataType::GetDefaultXAxisParameter() const
{
    return m_defaultXAxisParameter;
}
void FloatFunctionalGriddedDataType::SetDefaultXAxisParameter(SmartPtr<ParameterInformation> defaultXAxisParameter)
{
    m_defaultXAxisParameter = defaultXAxisParameter;
}
GraphDecoration::eOptions FloatFunctionalGriddedDataType::GetDecoration() const { return m_decoration; }
void FloatFunctionalGriddedDataType::SetDecoration(GraphDecoration::eOptions decoration) { m_decoration = decoration; }

void FloatFunctionalGriddedDataType::StaticInit()
{
    // Registers under the gridded type string that GetTypeString returns.
    StartTypedFactory(s_factory, AttributeTypes::FLOAT_FUNCTIONAL_GRIDDED_TYPE_STRING);
}

void FloatFunctionalGriddedDataType::StaticShutdown() { StopRegistry(s_factory); }
