/*
 * Declares the graph model used to draw a functional value: a graph of series, each series being a
 * set of x/y points that holds under a list of parameter constraints, plus the decoration enum and
 * its text conversion. Every class other than GraphDecoration is held through SmartPtr and is
 * built from XML only through its public static CreateOne or the friend MessageFactory, since the
 * node constructors are not public. FloatFunctionalSeriesGraph extends FloatFunctionalGraph with
 * the parameter on the x axis and reuses the base constructor, writer and assignment for the flags
 * and series.
 */
#pragma once

#include <string>
#include <vector>

#include "KXParameters.h"
#include "KXXYData.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// How a graph or series is drawn.
struct HVXSL_API GraphDecoration {
    // NotGiven marks text that matched none of the three names; a new Series starts at Markers
    // instead.
    enum eOptions : int { Lines = 0, Markers = 1, LinesAndMarkers = 2, NotGiven = 3 };

    // "Lines", "LinesAndMarkers"; any other value "Markers".
    static std::string ToString(eOptions option);
    // Exact, case-sensitive; any other text gives NotGiven.
    static eOptions FromString(const std::string& text);
};

// One parameter fixed to one value, with a display label.
class HVXSL_API Constraint : public ParameterReferenceAndValue {
public:
    Constraint();
    ~Constraint() override;

    static SmartPtr<Constraint> CreateOne(const XmlNode<char>* node);

    virtual void CreateXMLNode(XmlNode<char>* element) const;

    Constraint& operator=(const Constraint& other);

    std::string GetLabel() const;
    void SetLabel(const std::string& label);

private:
    friend struct MessageFactory;
    // Private, so only the friend MessageFactory, or CreateOne, can build a Constraint from a
    // node.
    explicit Constraint(const XmlNode<char>* node);

    std::string m_label;
};

class HVXSL_API Constraints : public SmartPtrTarget_ts {
public:
    Constraints();
    ~Constraints() override;

    static SmartPtr<Constraints> CreateOne(const XmlNode<char>* node);

    virtual void CreateXMLNode(XmlNode<char>* element) const;

    Constraints& operator=(const Constraints& other);

    // Returns the stored vector itself, so constraints added through it skip the null check of
    // AddConstraint.
    std::vector<SmartPtr<Constraint>>& AccessConstraints();
    // A null constraint is not added.
    void AddConstraint(const SmartPtr<Constraint>& constraint);

private:
    friend struct MessageFactory;
    explicit Constraints(const XmlNode<char>* node);

    std::vector<SmartPtr<Constraint>> m_constraints;
};

// One curve of a graph: its points and the constraints under which it holds.
class HVXSL_API Series : public SmartPtrTarget_ts {
public:
    Series();
    ~Series() override;

    static SmartPtr<Series> CreateOne(const XmlNode<char>* node);

    virtual void CreateXMLNode(XmlNode<char>* element) const;

    Series& operator=(const Series& other);

    SmartPtr<Constraints> GetConstraints() const;
    void SetConstraints(const SmartPtr<Constraints>& constraints);
    SmartPtr<XYData> GetXYPoints() const;
    void SetXYPoints(const SmartPtr<XYData>& xyPoints);
    GraphDecoration::eOptions GetDecoration() const;
    void SetDecoration(GraphDecoration::eOptions decoration);

private:
    friend struct MessageFactory;
    explicit Series(const XmlNode<char>* node);

    // A default-constructed Series holds a new empty Constraints here and a new empty XYData
    // below; one read from XML holds what the reader stored.
    SmartPtr<Constraints> m_constraints;
    SmartPtr<XYData> m_xyPoints;
    GraphDecoration::eOptions m_decoration = GraphDecoration::Markers;
};

class HVXSL_API FloatFunctionalGraph : public SmartPtrTarget_ts {
public:
    FloatFunctionalGraph();
    ~FloatFunctionalGraph() override;

    static SmartPtr<FloatFunctionalGraph> CreateOne(const XmlNode<char>* node);

    virtual void CreateXMLNode(XmlNode<char>* element) const;

    FloatFunctionalGraph& operator=(const FloatFunctionalGraph& other);

    // Like AccessConstraints, hands out the stored vector, so pushes through it skip AddSeries's
    // null check.
    std::vector<SmartPtr<Series>>& AccessSeries();
    // A null series is not added.
    void AddSeries(const SmartPtr<Series>& series);
    bool GetHideGraph() const;
    void SetHideGraph(const bool& hideGraph);
    bool GetLogarithmicYAxis() const;
    void SetLogarithmicYAxis(const bool& logarithmicYAxis);

protected:
    // Protected rather than private so that FloatFunctionalSeriesGraph's node constructor can call
    // it.
    friend struct MessageFactory;
    explicit FloatFunctionalGraph(const XmlNode<char>* node);

private:
    std::vector<SmartPtr<Series>> m_series;
    bool m_hideGraph = false;
    bool m_logarithmicYAxis = false;
};

class HVXSL_API FloatFunctionalSeriesGraph : public FloatFunctionalGraph {
public:
    FloatFunctionalSeriesGraph();
    ~FloatFunctionalSeriesGraph() override;

    static SmartPtr<FloatFunctionalSeriesGraph> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;

    FloatFunctionalSeriesGraph& operator=(const FloatFunctionalSeriesGraph& other);

    SmartPtr<ParameterInformation> GetXAxisParameter() const;
    void SetXAxisParameter(const SmartPtr<ParameterInformation>& xAxisParameter);

private:
    friend struct MessageFactory;
    explicit FloatFunctionalSeriesGraph(const XmlNode<char>* node);

    // A default-constructed graph holds a new ParameterInformation here; the node constructor
    // leaves it to the reader.
    SmartPtr<ParameterInformation> m_xAxisParameter;
};
