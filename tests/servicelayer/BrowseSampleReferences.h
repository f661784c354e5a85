/*
 * Builds references into the sample database for the tests' requests. Each function creates its
 * object through Make with a lambda that sets the key to kSampleDB and then the identity or name
 * given. Every reference returned here therefore carries the same database key, which the expected
 * XML in the tests spells out.
 */
#pragma once

// References into the fixture's sample database "Sample_Alloys", for the
// Browse message and operation tests.

#include <string>

#include "KXEntityReference.h"
#include "KXTableReference.h"
#include "MessageTestSupport.h"

namespace hvx::test {

inline const char kSampleDB[] = "Sample_Alloys";

inline SmartPtr<AttributeReference> SampleAttribute(int identity)
{
    return Make<AttributeReference>([&](AttributeReference& a) {
        a.SetDBKey(kSampleDB);
        a.SetAttributeID(identity);
    });
}

// By name in a table, written as "hbt:name".
inline SmartPtr<AttributeReference> SampleAttribute(const std::string& name, const std::string& table)
{
    return Make<AttributeReference>([&](AttributeReference& a) {
        a.SetDBKey(kSampleDB);
        a.SetName(name);
        // The table is named through a PartialTableReference built from the table name alone.
        a.SetPartialTableReference(PartialTableReference::CreateOneFromTableName(table));
    });
}

inline SmartPtr<RecordReference> SampleRecord(int identity)
{
    return Make<RecordReference>([&](RecordReference& r) {
        r.SetDBKey(kSampleDB);
        r.SetIdentity(identity);
    });
}

// By identity, or by name when the identity is 0.
inline SmartPtr<ParameterReference> SampleParameter(int identity, const std::string& name = "")
{
    // Both the identity and the name are set on every call, so a name passed with a non-zero
    // identity is kept as well.
    return Make<ParameterReference>([&](ParameterReference& p) {
        p.SetDBKey(kSampleDB);
        p.SetID(identity);
        p.SetName(name);
    });
}

inline SmartPtr<TableReference> SampleTable(const std::string& name)
{
    return Make<TableReference>([&](TableReference& t) {
        t.SetDBKey(kSampleDB);
        t.SetTableName(name);
    });
}

inline SmartPtr<SubsetReference> SampleSubset(int identity)
{
    return Make<SubsetReference>([&](SubsetReference& s) {
        s.SetDBKey(kSampleDB);
        s.SetSubsetIdentity(identity);
    });
}

inline SmartPtr<LayoutReference> SampleLayout(int identity)
{
    return Make<LayoutReference>([&](LayoutReference& l) {
        l.SetDBKey(kSampleDB);
        l.SetLayoutIdentity(identity);
    });
}

}  // namespace hvx::test
