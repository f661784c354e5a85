/*
 * Declares the functional data values. The base FloatFunctionalDataType extends IDataValue with
 * unit information and parameters. The series and gridded kinds derive from it, and each has its
 * own static factory pointer with a StaticInit and StaticShutdown pair. Each kind also declares
 * MessageFactory a friend so that CreateOne can reach its protected node constructor.
 */
#pragma once

#include <string>

#include "KXDataValue.h"
#include "KXFunctionalValues.h"
#include "KXGraphs.h"
#include "KXParameters.h"
#include "KXUnits.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// What the series and gridded functional values share: the unit of the Y
// values and the parameters the value depends on.
class HVXSL_API FloatFunctionalDataType : public IDataValue {
public:
    FloatFunctionalDataType();
    ~FloatFunctionalDataType() override;

    // Derived writers call this first and then add their own attribute and children.
    void CreateXMLNode(XmlNode<char>* element) const override;

    // Shares the unit and parameters; the common value fields stay.
    FloatFunctionalDataType& operator=(const FloatFunctionalDataType& other);

    SmartPtr<UnitInformation> GetUnitInformation() const;
    void SetUnitInformation(const SmartPtr<UnitInformation>& unitInformation);
    SmartPtr<Parameters> GetParameters() const;
    void SetParameters(const SmartPtr<Parameters>& parameters);

protected:
    // Protected, and the base has no CreateOne, so only derived node constructors use it.
    explicit FloatFunctionalDataType(const XmlNode<char>* node);

private:
    // Set to new objects by the default constructor; the node constructor leaves both to what it
    // reads.
    SmartPtr<UnitInformation> m_unitInformation;
    SmartPtr<Parameters> m_parameters;
};

// A functional value as a graph of X/Y series.
class HVXSL_API FloatFunctionalSeriesDataType : public FloatFunctionalDataType {
public:
    FloatFunctionalSeriesDataType();
    ~FloatFunctionalSeriesDataType() override;

    static SmartPtr<FloatFunctionalSeriesDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    FloatFunctionalSeriesDataType& operator=(const FloatFunctionalSeriesDataType& other);

    SmartPtr<FloatFunctionalSeriesGraph> GetGraph() const;
    void SetGraph(const SmartPtr<FloatFunctionalSeriesGraph>& graph);

    // Registers the series factory; pair it with StaticShutdown.
    static void StaticInit();
    static void StaticShutdown();

protected:
    friend struct MessageFactory;
    explicit FloatFunctionalSeriesDataType(const XmlNode<char>* node);

private:
    SmartPtr<FloatFunctionalSeriesGraph> m_graph;

    // One pointer per kind, null before StaticInit.
    static TypedDataValueFactory<FloatFunctionalSeriesDataType>* s_factory;
};

// A functional value as a grid of point or range values.
class HVXSL_API FloatFunctionalGriddedDataType : public FloatFunctionalDataType {
public:
    FloatFunctionalGriddedDataType();
    ~FloatFunctionalGriddedDataType() override;

    static SmartPtr<FloatFunctionalGriddedDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    FloatFunctionalGriddedDataType& operator=(const FloatFunctionalGriddedDataType& other);

    SmartPtr<FloatFunctionalValues> GetValues() const;
    void SetValues(const SmartPtr<FloatFunctionalValues>& values);
    SmartPtr<ParameterInformation> GetDefaultXAxisParameter() const;
    void SetDefaultXAxisParameter(SmartPtr<ParameterInformation> defaultXAxisParameter);
    GraphDecoration::eOptions GetDecoration() const;
    void SetDecoration(GraphDecoration::eOptions decoration);

    static void StaticInit();
    static void StaticShutdown();

protected:
    friend struct MessageFactory;
    explicit FloatFunctionalGriddedDataType(const XmlNode<char>* node);

private:
    // Null on a default-constructed value, since the gridded default constructor allocates
    // nothing.
    SmartPtr<FloatFunctionalValues> m_values;
    SmartPtr<ParameterInformation> m_defaultXAxisParameter;
    // NotGiven until set or read from the decoration attribute.
    GraphDecoration::eOptions m_decoration = GraphDecoration::NotGiven;

    static TypedDataValueFactory<FloatFunctionalGriddedDataType>* s_factory;
};
