/*
 * Declares the search values and the criterion that SearchCriteria.cpp writes. SearchValue is the
 * abstract base: a subclass names its element through GetNodeName and fills it through
 * CreateXMLNode. UnittedRealCriterionValue and MultiValuedDiscreteCriterion hold the data for the
 * kinds that share a layout. RecordSearchCriterion holds one attribute reference and one
 * SearchValue through SmartPtr, and BetweenSearchValue holds its two bounds the same way, so one
 * value object can nest others. Each class offers plain getters, setters and a field-by-field
 * assignment.
 */
#pragma once

// The conditions of a criteria search: the search values, whose class names
// the test and its element, and the criterion that pairs a value with the
// attribute it tests. Only ever written.

#include <string>
#include <vector>

#include "KXEntityReference.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// The two pure virtual methods work as a pair. The writer builds "sear:" plus the GetNodeName
// result, then hands that new element to CreateXMLNode.
class HVXSL_API SearchValue : public SmartPtrTarget_ts {
public:
    SearchValue();
    ~SearchValue() override;

    // Fills the element the criterion made for the value.
    virtual void CreateXMLNode(XmlNode<char>* element) const = 0;
    // Local name of that element.
    virtual std::string GetNodeName() const = 0;
};

// A real number with an optional unit ("sear:unit").
class HVXSL_API UnittedRealCriterionValue : public SearchValue {
public:
    UnittedRealCriterionValue();
    ~UnittedRealCriterionValue() override;

    UnittedRealCriterionValue& operator=(const UnittedRealCriterionValue& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    double GetValue() const;
    void SetValue(double value);
    std::string GetUnit() const;
    void SetUnit(const std::string& unit);

private:
    // Defaults to 0.0, so an unset value is written as zero.
    double m_value = 0.0;
    // Empty by default, which means no sear:unit attribute is written.
    std::string m_unit;
};

// A list of discrete value texts.
class HVXSL_API MultiValuedDiscreteCriterion : public SearchValue {
public:
    MultiValuedDiscreteCriterion();
    ~MultiValuedDiscreteCriterion() override;

    MultiValuedDiscreteCriterion& operator=(const MultiValuedDiscreteCriterion& other);

    // Returns a mutable reference for in-place edits. SetValues replaces the whole list and
    // AddValue appends one text.
    std::vector<std::string>& AccessValues();
    void AddValue(const std::string& value);
    void SetValues(const std::vector<std::string>& values);

protected:
    // Protected so the containsAll and containsAny writers can pass the list straight to the
    // message writer.
    std::vector<std::string> m_values;
};

// Adds no fields and supplies only the element name used when a BetweenSearchValue writes its
// lower bound.
class HVXSL_API LowEndSearchValue : public UnittedRealCriterionValue {
public:
    LowEndSearchValue();
    ~LowEndSearchValue() override;

    LowEndSearchValue& operator=(const LowEndSearchValue& other);

    std::string GetNodeName() const override;
};

// Adds no fields and supplies only the element name used when a BetweenSearchValue writes its
// upper bound.
class HVXSL_API HighEndSearchValue : public UnittedRealCriterionValue {
public:
    HighEndSearchValue();
    ~HighEndSearchValue() override;

    HighEndSearchValue& operator=(const HighEndSearchValue& other);

    std::string GetNodeName() const override;
};

// Used as a value of its own: a criterion writes it directly under sear:searchValue as
// sear:greaterThan, holding the number and optional unit.
class HVXSL_API GreaterThanSearchValue : public UnittedRealCriterionValue {
public:
    GreaterThanSearchValue();
    ~GreaterThanSearchValue() override;

    GreaterThanSearchValue& operator=(const GreaterThanSearchValue& other);

    std::string GetNodeName() const override;
};

// Same layout as GreaterThanSearchValue, written as sear:lessThan.
class HVXSL_API LessThanSearchValue : public UnittedRealCriterionValue {
public:
    LessThanSearchValue();
    ~LessThanSearchValue() override;

    LessThanSearchValue& operator=(const LessThanSearchValue& other);

    std::string GetNodeName() const override;
};

// Between two bounds; a missing bound is left out.
class HVXSL_API BetweenSearchValue : public SearchValue {
public:
    BetweenSearchValue();
    ~BetweenSearchValue() override;

    BetweenSearchValue& operator=(const BetweenSearchValue& other);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;

    SmartPtr<LowEndSearchValue> GetLowEnd() const;
    void SetLowEnd(const SmartPtr<LowEndSearchValue>& lowEnd);
    SmartPtr<HighEndSearchValue> GetHighEnd() const;
    void SetHighEnd(const SmartPtr<HighEndSearchValue>& highEnd);

private:
    // Null by default, and the writer skips a null bound.
    SmartPtr<LowEndSearchValue> m_lowEnd;
    SmartPtr<HighEndSearchValue> m_highEnd;
};

// Between two date texts; both bounds are always written.
class HVXSL_API BetweenDateTimesSearchValue : public SearchValue {
public:
    BetweenDateTimesSearchValue();
    ~BetweenDateTimesSearchValue() override;

    BetweenDateTimesSearchValue& operator=(const BetweenDateTimesSearchValue& other);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;

    std::string GetLowEnd() const;
    void SetLowEnd(std::string lowEnd);
    std::string GetHighEnd() const;
    void SetHighEnd(std::string highEnd);

private:
    // Written verbatim, with no parsing or ordering check.
    std::string m_lowEnd;
    std::string m_highEnd;
};

// Plain text search value, whose text is written as the element's own content.
class HVXSL_API ContainsSearchValue : public SearchValue {
public:
    ContainsSearchValue();
    ~ContainsSearchValue() override;

    ContainsSearchValue& operator=(const ContainsSearchValue& other);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;

    std::string GetValue() const;
    void SetValue(const std::string& value);

private:
    std::string m_value;
};

// Same layout as ContainsSearchValue but a separate class, so the element name alone carries the
// negation.
class HVXSL_API DoesNotContainSearchValue : public SearchValue {
public:
    DoesNotContainSearchValue();
    ~DoesNotContainSearchValue() override;

    DoesNotContainSearchValue& operator=(const DoesNotContainSearchValue& other);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;

    std::string GetValue() const;
    void SetValue(const std::string& value);

private:
    std::string m_value;
};

// Holds no state, and its writer emits the fixed text "true".
class HVXSL_API ExistsSearchValue : public SearchValue {
public:
    ExistsSearchValue();
    ~ExistsSearchValue() override;

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
};

class HVXSL_API DoesNotExistSearchValue : public SearchValue {
public:
    DoesNotExistSearchValue();
    ~DoesNotExistSearchValue() override;

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
};

// Integer search value, written in decimal.
class HVXSL_API ExactlySearchValue : public SearchValue {
public:
    ExactlySearchValue();
    ~ExactlySearchValue() override;

    ExactlySearchValue& operator=(const ExactlySearchValue& other);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;

    int GetValue() const;
    void SetValue(int value);

private:
    // Defaults to 0, so it is written as "0" when never set.
    int m_value = 0;
};

// Shares MultiValuedDiscreteCriterion's list, and only the element name differs from
// ContainsAnySearchValue.
class HVXSL_API ContainsAllSearchValue : public MultiValuedDiscreteCriterion {
public:
    ContainsAllSearchValue();
    ~ContainsAllSearchValue() override;

    ContainsAllSearchValue& operator=(const ContainsAllSearchValue& other);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
};

class HVXSL_API ContainsAnySearchValue : public MultiValuedDiscreteCriterion {
public:
    ContainsAnySearchValue();
    ~ContainsAnySearchValue() override;

    ContainsAnySearchValue& operator=(const ContainsAnySearchValue& other);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
};

// A text searched for in one column of a tabular attribute.
class HVXSL_API TabularColumnContainsSearchValue : public SearchValue {
public:
    TabularColumnContainsSearchValue();
    ~TabularColumnContainsSearchValue() override;

    TabularColumnContainsSearchValue& operator=(const TabularColumnContainsSearchValue& other);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;

    std::string GetValue() const;
    void SetValue(const std::string& value);
    std::string GetColName() const;
    void SetColName(const std::string& colName);

private:
    // The searched text, written as the element's content.
    std::string m_value;
    // The column name, written as the sear:tabularColumn attribute.
    std::string m_colName;
};

// One condition of a criteria search: the attribute tested and the value.
class HVXSL_API RecordSearchCriterion : public SmartPtrTarget_ts {
public:
    RecordSearchCriterion();
    ~RecordSearchCriterion() override;

    RecordSearchCriterion& operator=(const RecordSearchCriterion& other);

    // Fills the "sear:recordSearchCriterion" element. An exception while the
    // value is written leaves this writer: a criterion without its value
    // would search for something else.
    void CreateXMLNode(XmlNode<char>* element) const;

    SmartPtr<AttributeReference> GetSearchAttribute() const;
    void SetSearchAttribute(SmartPtr<AttributeReference> searchAttribute);
    // The value may be null, in which case no sear:searchValue child is written.
    SmartPtr<SearchValue> GetSearchValue() const;
    void SetSearchValue(SmartPtr<SearchValue> searchValue);
    // Free text that travels with the criterion; never written.
    std::string GetSearchValueType() const;
    void SetSearchValueType(const std::string& searchValueType);

private:
    SmartPtr<AttributeReference> m_searchAttribute;
    SmartPtr<SearchValue> m_searchValue;
    std::string m_searchValueType;
};
