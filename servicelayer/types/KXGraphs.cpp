/*
 * Reads and writes the graph model of a functional value as XML. Each class pairs a node
 * constructor, which pulls its child elements and attributes through a MessageReader chain, with a
 * CreateXMLNode that writes the same data back through MessageWriter under the hbt: prefix. A
 * FloatFunctionalGraph holds Series, and each Series holds a Constraints list of Constraint items
 * plus an XYData block; FloatFunctionalSeriesGraph adds the x-axis parameter. Derived classes call
 * the base constructor, writer and assignment before handling their own members, so the base part
 * is read, written and copied first. Decorations cross the XML boundary as text through
 * GraphDecoration's two conversions.
 */
#include "KXGraphs.h"

#include "hvxMessage.h"

namespace {

// NotGiven has no entry, so it is reached only through the fallback arguments given to EnumToText
// and EnumFromText below.
const EnumText<GraphDecoration::eOptions> kDecorationTexts[] = {
    {GraphDecoration::Lines, "Lines"},
    {GraphDecoration::Markers, "Markers"},
    {GraphDecoration::LinesAndMarkers, "LinesAndMarkers"},
};

}  // namespace

// ---- GraphDecoration

std::string GraphDecoration::ToString(eOptions option)
{
    // Not given is written as the series default.
    return EnumToText(kDecorationTexts, option, "Markers");
}

GraphDecoration::eOptions GraphDecoration::FromString(const std::string& text)
{
    // Round-trip example: the text "lines" finds no exact match and becomes NotGiven here, and
    // ToString then writes that back as "Markers", so an unrecognised decoration is not preserved.
    return EnumFromText(kDecorationTexts, text, NotGiven);
}

// ---- Constraint

Constraint::Constraint() = default;
Constraint::~Constraint() = default;

// The ParameterReferenceAndValue base reads the parameter and its value from the same node first;
// only the Label child is read here.
Constraint::Constraint(const XmlNode<char>* node) : ParameterReferenceAndValue(node)
{
    MessageReader(node).Text("Label", &m_label);
}

SmartPtr<Constraint> Constraint::CreateOne(const XmlNode<char>* node) { return MessageFactory::CreateOne<Constraint>(node); }

void Constraint::CreateXMLNode(XmlNode<char>* element) const
{
    // Base content is written before the label, the same order in which the constructor reads
    // them.
    ParameterReferenceAndValue::CreateXMLNode(element);
    MessageWriter(element).TextIfAny("hbt:Label", m_label);
}

Constraint& Constraint::operator=(const Constraint& other)
{
    // Without this base call an assignment would copy the label but leave the old parameter and
    // value in place.
    ParameterReferenceAndValue::operator=(other);
    m_label = other.m_label;
    return *this;
}

std::string Constraint::GetLabel() const { return m_label; }
void Constraint::SetLabel(const std::string& label) { m_label = label; }

// ---- Constraints

Constraints::Constraints() = default;
Constraints::~Constraints() = default;

Constraints::Constraints(const XmlNode<char>* node)
{
    // Each Constraint child of the node is read into m_constraints; the writer uses the same name
    // with the hbt: prefix.
    MessageReader(node).Items("Constraint", &m_constraints);
}

SmartPtr<Constraints> Constraints::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<Constraints>(node);
}

void Constraints::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element).Items("hbt:Constraint", m_constraints);
}

Constraints& Constraints::operator=(const Constraints& other)
{
    m_constraints = other.m_constraints;
    return *this;
}

std::vector<SmartPtr<Constraint>>& Constraints::AccessConstraints() { return m_constraints; }

void Constraints::AddConstraint(const SmartPtr<Constraint>& constraint)
{
    if (constraint)
        m_constraints.push_back(constraint);
}

// ---- Series

Series::Series() : m_constraints(new Constraints()), m_xyPoints(new XYData()) {}
Series::~Series() = default;

// Unlike the default constructor, which allocates an empty Constraints and an empty XYData, this
// one leaves both pointers to whatever EagerObject stores.
Series::Series(const XmlNode<char>* node)
{
    // Without the attribute the series keeps its default, Markers.
    MessageReader(node)
        .EagerObject("Constraints", &m_constraints)
        .EagerObject("XYPoints", &m_xyPoints)
        .AttrEnum("decoration", &m_decoration, GraphDecoration::FromString);
}

SmartPtr<Series> Series::CreateOne(const XmlNode<char>* node) { return MessageFactory::CreateOne<Series>(node); }

void Series::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    w.ObjectAlways("hbt:Constraints", m_constraints);
    w.ObjectAlways("hbt:XYPoints", m_xyPoints);
    w.AttrEnum("hbt:decoration", m_decoration, GraphDecoration::ToString);
}

// Copies the three members only; the SmartPtrTarget_ts base part is left as it was.
Series& Series::operator=(const Series& other)
{
    m_constraints = other.m_constraints;
    m_xyPoints = other.m_xyPoints;
    m_decoration = other.m_decoration;
    return *this;
}

SmartPtr<Constraints> Series::GetConstraints() const { return m_constraints; }
void Series::SetConstraints(const SmartPtr<Constraints>& constraints) { m_constraints = constraints; }
SmartPtr<XYData> Series::GetXYPoints() const { return m_xyPoints; }
void Series::SetXYPoints(const SmartPtr<XYData>& xyPoints) { m_xyPoints = xyPoints; }
GraphDecoration::eOptions Series::GetDecoration() const { return m_decoration; }
void Series::SetDecoration(GraphDecoration::eOptions decoration) { m_decoration = decoration; }

// ---- FloatFunctionalGraph

FloatFunctionalGraph::FloatFunctionalGraph() = default;
FloatFunctionalGraph::~FloatFunctionalGraph() = default;

FloatFunctionalGraph::FloatFunctionalGraph(const XmlNode<char>* node)
{
    // Both flags already hold false from their member initialisers before the reader runs.
    MessageReader(node)
        .AttrBool("HideGraph", &m_hideGraph)
        .AttrBool("LogarithmicYAxis", &m_logarithmicYAxis)
        .Items("Series", &m_series);
}

SmartPtr<FloatFunctionalGraph> FloatFunctionalGraph::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<FloatFunctionalGraph>(node);
}

void FloatFunctionalGraph::CreateXMLNode(XmlNode<char>* element) const
{
    // The flags are written as attributes, then every series as its own hbt:Series child.
    MessageWriter(element)
        .AttrBool("hbt:HideGraph", m_hideGraph)
        .AttrBool("hbt:LogarithmicYAxis", m_logarithmicYAxis)
        .Items("hbt:Series", m_series);
}

FloatFunctionalGraph& FloatFunctionalGraph::operator=(const FloatFunctionalGraph& other)
{
    m_series = other.m_series;
    m_hideGraph = other.m_hideGraph;
    m_logarithmicYAxis = other.m_logarithmicYAxis;
    return *this;
}

// Returns the stored vector itself, so series pushed through it bypass AddSeries's null check.
std::vector<SmartPtr<Series>>& FloatFunctionalGraph::AccessSeries() { return m_series; }

void FloatFunctionalGraph::AddSeries(const SmartPtr<Series>& series)
{
    if (series)
        m_series.push_back(series);
}

bool FloatFunctionalGraph::GetHideGraph() const { return m_hideGraph; }
void FloatFunctionalGraph::SetHideGraph(const bool& hideGraph) { m_hideGraph = hideGraph; }
bool FloatFunctionalGraph::GetLogarithmicYAxis() const { return m_logarithmicYAxis; }
void FloatFunctionalGraph::SetLogarithmicYAxis(const bool& logarithmicYAxis) { m_logarithmicYAxis = logarithmicYAxis; }

// ---- FloatFunctionalSeriesGraph

FloatFunctionalSeriesGraph::FloatFunctionalSeriesGraph() : m_xAxisParameter(new ParameterInformation()) {}
FloatFunctionalSeriesGraph::~FloatFunctionalSeriesGraph() = default;

// The base constructor reads the flags and series from the same node first. As with Series, this
// path does not allocate the x-axis parameter that the default constructor creates; it keeps what
// EagerObject stores.
FloatFunctionalSeriesGraph::FloatFunctionalSeriesGraph(const XmlNode<char>* node) : FloatFunctionalGraph(node)
{
    MessageReader(node).EagerObject("XAxisParameter", &m_xAxisParameter);
}

SmartPtr<FloatFunctionalSeriesGraph> FloatFunctionalSeriesGraph::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<FloatFunctionalSeriesGraph>(node);
}

void FloatFunctionalSeriesGraph::CreateXMLNode(XmlNode<char>* element) const
{
    // Writes the flags and series first, then the x-axis parameter, matching the read order.
    FloatFunctionalGraph::CreateXMLNode(element);
    MessageWriter(element).ObjectAlways("hbt:XAxisParameter", m_xAxisParameter);
}

FloatFunctionalSeriesGraph& FloatFunctionalSeriesGraph::operator=(const FloatFunctionalSeriesGraph& other)
{
    // Copies the series list and both flags through the base before the x-axis parameter.
    FloatFunctionalGraph::operator=(other);
    m_xAxisParameter = other.m_xAxisParameter;
    return *this;
}

SmartPtr<ParameterInformation> FloatFunctionalSeriesGraph::GetXAxisParameter() const { return m_xAxisParameter; }
void FloatFunctionalSeriesGraph::SetXAxisParameter(const SmartPtr<ParameterInformation>& xAxisParameter)
{
    m_xAxisParameter = xAxisParameter;
}
