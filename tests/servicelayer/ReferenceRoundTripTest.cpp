/*
 * Checks that each reference class, and the database object, comes back unchanged after being
 * written to XML, read back and written again. Make builds an object and configures it with
 * setters. ExpectRoundTrip then writes it, parses the text, reads a new object with the class's
 * own CreateOne and writes that object, and the two printed texts must match. The single test runs
 * this cycle for default objects, for identities, for plain and standard names, and for names
 * qualified by a partial table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BindingTestSupport.h"
#include "KXDatabase.h"
#include "KXEntityReference.h"
#include "KXTableReference.h"

namespace {

// Writes the object into a fresh document, prints it, parses the text back,
// reads a new object from it and writes that one: both prints must agree.
template <class T>
void ExpectRoundTrip(const SmartPtr<T>& original, const char* what)
{
    // The first write goes into a fresh target, and its printed text is the reference that the
    // second write must reproduce.
    WriteTarget first;
    original->CreateXMLNode(first.Element());
    const std::string written = first.Xml();

    ParsedXml parsed(written);
    // T::CreateOne is the class's reader. When it returns null, ASSERT_TRUE returns from this void
    // helper only, so `read` is never dereferenced and the calling test goes on to its next case.
    SmartPtr<T> read = T::CreateOne(parsed.Root());
    ASSERT_TRUE(read) << what;

    WriteTarget second;
    read->CreateXMLNode(second.Element());
    // Comparing whole printed texts, rather than fields, catches any field the reader drops or
    // invents. It also catches a change in element order or in escaping between the two writes.
    EXPECT_EQ(second.Xml(), written) << what;
}

// T has to be given explicitly, as in Make<RecordReference>, because a lambda cannot deduce T
// through std::function.
template <class T>
SmartPtr<T> Make(std::function<void(T&)> setUp)
{
    // setUp runs before Make returns, so lambdas that capture locals by reference or by value are
    // used while those locals still exist.
    SmartPtr<T> object(new T());
    setUp(*object);
    return object;
}

TEST(ReferenceRoundTrip, EveryWrittenAndReadClass)
{
    // This is a factory rather than one shared object, so every case that calls it gets its own
    // PartialTableReference. The name contains & and < so that escaping is checked in both
    // directions.
    auto table = [] {
        return Make<PartialTableReference>([](PartialTableReference& t) {
            t.SetTableID(3);
            t.SetTableGUID("tg");
            t.SetTableName("Metals & <Alloys>");
        });
    };
    // Default-constructed objects must round-trip as well, whatever fields they leave unset.
    ExpectRoundTrip(SmartPtr<RecordReference>(new RecordReference()), "default record");
    ExpectRoundTrip(Make<RecordReference>([](RecordReference& r) {
                        r.SetDBKey("Sample_DB");
                        r.SetIdentity(1234);
                        r.SetRecordGUID("00000000-0000-0000-0000-000000000001");
                        r.SetHistoryGUID("00000000-0000-0000-0000-000000000002");
                    }),
                    "record");
    ExpectRoundTrip(Make<AttributeReference>([](AttributeReference& a) {
                        a.SetDBKey("DB");
                        // A negative identity must be written and read back without losing its
                        // sign.
                        a.SetAttributeID(-5);
                    }),
                    "attribute by identity");
    ExpectRoundTrip(Make<AttributeReference>([&](AttributeReference& a) {
                        // The apostrophe and double quotes test escaping of text inside the name
                        // element.
                        a.SetName("Young's \"modulus\"");
                        a.SetPartialTableReference(table());
                    }),
                    "attribute by name in a table");
    ExpectRoundTrip(Make<AttributeReference>([](AttributeReference& a) {
                        a.SetName("Density");
                        a.SetIsStandardName(true);
                    }),
                    "attribute by standard name");
    ExpectRoundTrip(SmartPtr<SubsetReference>(new SubsetReference()), "default subset");
    ExpectRoundTrip(Make<SubsetReference>([&](SubsetReference& s) {
                        s.SetName("S");
                        s.SetPartialTableReference(table());
                    }),
                    "subset by name");
    ExpectRoundTrip(Make<SubsetReference>([](SubsetReference& s) { s.SetSubsetIdentity(77); }), "subset by identity");
    ExpectRoundTrip(Make<LayoutReference>([&](LayoutReference& l) {
                        l.SetDBKey("K");
                        l.SetName("L");
                        l.SetPartialTableReference(table());
                    }),
                    "layout by name");
    ExpectRoundTrip(Make<LayoutReference>([](LayoutReference& l) { l.SetLayoutIdentity(6); }), "layout by identity");
    // Each type text, including "Unknown", is written with the same identity, and the text also
    // serves as the case label.
    for (const char* type : {"static", "dynamic", "crossDatabase", "Unknown"}) {
        ExpectRoundTrip(Make<RecordLinkGroupReference>([type](RecordLinkGroupReference& g) {
                            g.SetRecordLinkGroupIdentity(3);
                            g.SetRecordLinkGroupType(type);
                        }),
                        type);
    }
    ExpectRoundTrip(Make<RecordLinkGroupReference>([&](RecordLinkGroupReference& g) {
                        g.SetName("G");
                        g.SetPartialTableReference(table());
                    }),
                    "link group by name");
    ExpectRoundTrip(Make<RecordLinkGroupReference>([](RecordLinkGroupReference& g) {
                        g.SetName("G");
                        g.SetStandard(true);
                    }),
                    "link group by standard name");
    ExpectRoundTrip(Make<ParameterReference>([](ParameterReference& p) { p.SetID(8); }), "parameter by identity");
    ExpectRoundTrip(Make<ParameterReference>([](ParameterReference& p) { p.SetName("Temperature"); }),
                    "parameter by name");
    // The partial table is checked on its own, outside any attribute, subset, layout or link
    // group.
    ExpectRoundTrip(table(), "partial table");
    ExpectRoundTrip(Make<TableReference>([](TableReference& t) {
                        t.SetDBKey("DB");
                        t.SetTableName("T");
                    }),
                    "table");
    ExpectRoundTrip(Make<KXDatabase>([](KXDatabase& d) { d.SetDBKey("DB"); }), "database");
}

}  // namespace
