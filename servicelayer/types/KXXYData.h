#pragma once

#include <string>
#include <vector>

#include "KXParameters.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// One X/Y datum of a series: X as a parameter value, and a Y or a Y interval.
class HVXSL_API XYDatum : public SmartPtrTarget_ts {
public:
    enum eDataType : int { XYPoint = 0, XYRange = 1 };

    XYDatum();
    ~XYDatum() override;

    virtual void CreateXMLNode(XmlNode<char>* element) const;
    virtual eDataType GetType() const = 0;

    XYDatum& operator=(const XYDatum& other);

    SmartPtr<ParameterValue> GetParameterValue() const;
    void SetParameterValue(SmartPtr<ParameterValue> x);
    bool GetIsEstimated() const;

protected:
    explicit XYDatum(const XmlNode<char>* node);

private:
    SmartPtr<ParameterValue> m_x;
    bool m_isEstimated = false;
};

class HVXSL_API XYPoint : public XYDatum {
public:
    XYPoint();
    ~XYPoint() override;

    static SmartPtr<XYPoint> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    eDataType GetType() const override;

    XYPoint& operator=(const XYPoint& other);

    double GetY() const;
    void SetY(const double& y);

protected:
    friend struct MessageFactory;
    explicit XYPoint(const XmlNode<char>* node);

private:
    double m_y = 0.0;
};

class HVXSL_API XYRange : public XYDatum {
public:
    XYRange();
    ~XYRange() override;

    static SmartPtr<XYRange> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    eDataType GetType() const override;

    XYRange& operator=(const XYRange& other);

    double GetLowerY() const;
    void SetLowerY(const double& lowerY);
    double GetUpperY() const;
    void SetUpperY(const double& upperY);

protected:
    friend struct MessageFactory;
    explicit XYRange(const XmlNode<char>* node);

private:
    double m_lowerY = 0.0;
    double m_upperY = 0.0;
};

// The points of one series; points and ranges may be mixed.
class HVXSL_API XYData : public SmartPtrTarget_ts {
public:
    XYData();
    ~XYData() override;

    static SmartPtr<XYData> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const;

    XYData& operator=(const XYData& other);

    std::vector<SmartPtr<XYDatum>>& AccessXYPoints();
    // A null datum is not added.
    void AddXYPoint(SmartPtr<XYDatum> datum);
    // Type of the first datum; 2 when there is none.
    XYDatum::eDataType GetType() const;
    // "XYPoint", "XYRange", anything else "Unknown".
    std::string GetTypeAsString(XYDatum::eDataType type) const;

private:
    friend struct MessageFactory;
    explicit XYData(const XmlNode<char>* node);

    std::vector<SmartPtr<XYDatum>> m_data;
};
