/*
 * Checks what each reference type's CreateXMLNode writes under a given element. Cases either
 * default-construct an object or build one with Make and a lambda that sets it up. The printed
 * result is compared with XML whose written elements all carry the "hbt" prefix. The tables show
 * which field wins when several are set, which empty fields are still written, and which are left
 * out. A last test checks that an element outside a document, or a null one, gets nothing written
 * and causes no error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KXDatabase.h"
#include "KXEntityReference.h"
#include "KXTableReference.h"
#include "MessageTestSupport.h"

namespace {

TEST(TypesReferenceWriter, EntityReferences)
{
    // Each row holds a label, a writer that fills the element "e", and the expected compact XML.
    // The default record row shows that dbKey is written even when empty, while identity 0 and
    // empty GUIDs are left out.
    RunWriterTable({
        {"default record", [](XmlNode<char>* e) { RecordReference().CreateXMLNode(e); }, "<e><hbt:dbKey/></e>"},
        {"record with every identification",
         [](XmlNode<char>* e) {
             // All four fields set: they come out in the order dbKey, identity (wrapping
             // recordHistoryIdentity), recordGUID, recordHistoryGUID.
             Make<RecordReference>([](RecordReference& r) {
                 r.SetDBKey("DB");
                 r.SetIdentity(5);
                 r.SetRecordGUID("rg");
                 r.SetHistoryGUID("hg");
             })->CreateXMLNode(e);
         },
         "<e><hbt:dbKey>DB</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>5</hbt:recordHistoryIdentity>"
         "</hbt:identity><hbt:recordGUID>rg</hbt:recordGUID><hbt:recordHistoryGUID>hg</hbt:recordHistoryGUID></e>"},
        {"record with history GUID only",
         [](XmlNode<char>* e) { Make<RecordReference>([](RecordReference& r) { r.SetHistoryGUID("hg"); })->CreateXMLNode(e); },
         "<e><hbt:dbKey/><hbt:recordHistoryGUID>hg</hbt:recordHistoryGUID></e>"},
        {"attribute by identity",
         [](XmlNode<char>* e) {
             // With a nonzero identity, only dbKey and attributeIdentity are written. The name
             // "Density" and the table "T" are dropped.
             Make<AttributeReference>([](AttributeReference& a) {
                 a.SetDBKey("DB");
                 a.SetAttributeID(7);
                 a.SetName("Density");
                 a.SetPartialTableReference(PartialTableReference::CreateOneFromTableName("T"));
             })->CreateXMLNode(e);
         },
         "<e><hbt:dbKey>DB</hbt:dbKey><hbt:attributeIdentity>7</hbt:attributeIdentity></e>"},
        {"attribute by standard name ignores its table",
         [](XmlNode<char>* e) {
             // A standard name is written with isStandard="true" and no table, even though table
             // "T" was set.
             Make<AttributeReference>([](AttributeReference& a) {
                 a.SetName("Density");
                 a.SetIsStandardName(true);
                 a.SetPartialTableReference(PartialTableReference::CreateOneFromTableName("T"));
             })->CreateXMLNode(e);
         },
         "<e><hbt:dbKey/><hbt:name hbt:isStandard=\"true\"><hbt:attributeName>Density</hbt:attributeName></hbt:name></e>"},
        {"attribute by name without table",
         [](XmlNode<char>* e) { Make<AttributeReference>([](AttributeReference& a) { a.SetName("D"); })->CreateXMLNode(e); },
         "<e><hbt:dbKey/><hbt:name hbt:isStandard=\"false\"><hbt:attributeName>D</hbt:attributeName></hbt:name></e>"},
        {"attribute by name in a table",
         [](XmlNode<char>* e) {
             // A non-standard name with table identity 12 writes the table inside name, ahead of
             // attributeName, and writes isStandard="false" explicitly.
             Make<AttributeReference>([](AttributeReference& a) {
                 a.SetName("D");
                 a.SetPartialTableReference(PartialTableReference::CreateOneFromTableID(12));
             })->CreateXMLNode(e);
         },
         "<e><hbt:dbKey/><hbt:name hbt:isStandard=\"false\"><hbt:table><hbt:tableIdentity>12</hbt:tableIdentity>"
         "</hbt:table><hbt:attributeName>D</hbt:attributeName></hbt:name></e>"},
        {"attribute without identity or name", [](XmlNode<char>* e) { AttributeReference().CreateXMLNode(e); },
         "<e><hbt:dbKey/></e>"},
        {"pseudo-attribute",
         [](XmlNode<char>* e) {
             // A pseudo-attribute writes only a standard name holding the pseudo value
             // "shortName". dbKey and identity 9 are left out even though both were set.
             Make<AttributeReference>([](AttributeReference& a) {
                 a.SetDBKey("DB");
                 a.SetAttributeID(9);
                 a.MakePseudoAttribute(AttributeReference::PseudoAttrs::shortName);
             })->CreateXMLNode(e);
         },
         "<e><hbt:name hbt:isStandard=\"true\"><hbt:pseudo>shortName</hbt:pseudo></hbt:name></e>"},
        {"default subset keeps its eager empty table",
         [](XmlNode<char>* e) { SubsetReference().CreateXMLNode(e); },
         "<e><hbt:dbKey/><hbt:name><hbt:table/><hbt:subsetName/></hbt:name></e>"},
        {"subset by identity",
         [](XmlNode<char>* e) {
             // Identity 4 wins over the name "S", so no name element is written.
             Make<SubsetReference>([](SubsetReference& s) {
                 s.SetSubsetIdentity(4);
                 s.SetName("S");
             })->CreateXMLNode(e);
         },
         "<e><hbt:dbKey/><hbt:subsetIdentity>4</hbt:subsetIdentity></e>"},
        {"subset by name without table",
         [](XmlNode<char>* e) {
             // Setting an empty pointer removes the default table, so name holds only subsetName.
             // Compare the default subset row, which writes an empty table element.
             Make<SubsetReference>([](SubsetReference& s) {
                 s.SetName("S");
                 s.SetPartialTableReference(SmartPtr<PartialTableReference>());
             })->CreateXMLNode(e);
         },
         "<e><hbt:dbKey/><hbt:name><hbt:subsetName>S</hbt:subsetName></hbt:name></e>"},
        {"layout by name in a table",
         [](XmlNode<char>* e) {
             // GetPartialTableReference returns the layout's own table, so setting its name in
             // place is enough, with no SetPartialTableReference call.
             Make<LayoutReference>([](LayoutReference& l) {
                 l.SetDBKey("DB");
                 l.SetName("L");
                 l.GetPartialTableReference()->SetTableName("T");
             })->CreateXMLNode(e);
         },
         "<e><hbt:dbKey>DB</hbt:dbKey><hbt:name><hbt:table><hbt:tableName>T</hbt:tableName></hbt:table>"
         "<hbt:layoutName>L</hbt:layoutName></hbt:name></e>"},
        {"layout by identity",
         [](XmlNode<char>* e) { Make<LayoutReference>([](LayoutReference& l) { l.SetLayoutIdentity(2); })->CreateXMLNode(e); },
         "<e><hbt:dbKey/><hbt:layoutIdentity>2</hbt:layoutIdentity></e>"},
        {"record link group by identity with unknown type",
         [](XmlNode<char>* e) {
             // With no type set, the type attribute is still written, with the value "Unknown".
             Make<RecordLinkGroupReference>([](RecordLinkGroupReference& g) { g.SetRecordLinkGroupIdentity(3); })
                 ->CreateXMLNode(e);
         },
         "<e><hbt:dbKey/><hbt:recordLinkGroupIdentity hbt:recordLinkGroupType=\"Unknown\">3"
         "</hbt:recordLinkGroupIdentity></e>"},
        {"record link group by identity with type",
         [](XmlNode<char>* e) {
             // The name "ignored" is not written, because a nonzero identity wins.
             Make<RecordLinkGroupReference>([](RecordLinkGroupReference& g) {
                 g.SetRecordLinkGroupIdentity(3);
                 g.SetRecordLinkGroupType("crossDatabase");
                 g.SetName("ignored");
             })->CreateXMLNode(e);
         },
         "<e><hbt:dbKey/><hbt:recordLinkGroupIdentity hbt:recordLinkGroupType=\"crossDatabase\">3"
         "</hbt:recordLinkGroupIdentity></e>"},
        {"record link group by non-standard name",
         [](XmlNode<char>* e) {
             // For link groups, isStandard goes on recordLinkGroupName rather than on name, and
             // the table (GUID "tg") is written before it.
             Make<RecordLinkGroupReference>([](RecordLinkGroupReference& g) {
                 g.SetName("G");
                 g.GetPartialTableReference()->SetTableGUID("tg");
             })->CreateXMLNode(e);
         },
         "<e><hbt:dbKey/><hbt:name><hbt:table><hbt:tableGUID>tg</hbt:tableGUID></hbt:table>"
         "<hbt:recordLinkGroupName hbt:isStandard=\"false\">G</hbt:recordLinkGroupName></hbt:name></e>"},
        {"record link group by standard name",
         [](XmlNode<char>* e) {
             // A standard link group drops its table despite the GUID set here. With no name,
             // recordLinkGroupName is written as an empty element.
             Make<RecordLinkGroupReference>([](RecordLinkGroupReference& g) {
                 g.SetStandard(true);
                 g.GetPartialTableReference()->SetTableGUID("tg");
             })->CreateXMLNode(e);
         },
         "<e><hbt:dbKey/><hbt:name><hbt:recordLinkGroupName hbt:isStandard=\"true\"/></hbt:name></e>"},
        {"parameter by identity",
         [](XmlNode<char>* e) {
             // Identity 8 wins over the name "P".
             Make<ParameterReference>([](ParameterReference& p) {
                 p.SetID(8);
                 p.SetName("P");
             })->CreateXMLNode(e);
         },
         "<e><hbt:dbKey/><hbt:parameterIdentity>8</hbt:parameterIdentity></e>"},
        {"parameter by name",
         [](XmlNode<char>* e) { Make<ParameterReference>([](ParameterReference& p) { p.SetName("P"); })->CreateXMLNode(e); },
         "<e><hbt:dbKey/><hbt:name>P</hbt:name></e>"},
        {"parameter without either", [](XmlNode<char>* e) { ParameterReference().CreateXMLNode(e); },
         "<e><hbt:dbKey/></e>"},
        {"integration profile writes nothing",
         [](XmlNode<char>* e) { IntegrationProfileReference().CreateXMLNode(e); }, "<e/>"},
    });
}

TEST(TypesReferenceWriter, TablesAndDatabases)
{
    // A partial table writes only the fields it has. Identity 0 and empty strings are left out,
    // while -2 is written. The order is identity, GUID, name. TableReference writes those fields
    // and then dbKey, which appears even when empty.
    RunWriterTable({
        {"default partial table", [](XmlNode<char>* e) { PartialTableReference().CreateXMLNode(e); }, "<e/>"},
        {"table identity 0", [](XmlNode<char>* e) { PartialTableReference::CreateOneFromTableID(0)->CreateXMLNode(e); },
         "<e/>"},
        {"every partial table field",
         [](XmlNode<char>* e) {
             Make<PartialTableReference>([](PartialTableReference& t) {
                 t.SetTableName("N");
                 t.SetTableGUID("G");
                 t.SetTableID(-2);
             })->CreateXMLNode(e);
         },
         "<e><hbt:tableIdentity>-2</hbt:tableIdentity><hbt:tableGUID>G</hbt:tableGUID><hbt:tableName>N</hbt:tableName></e>"},
        {"table GUID only", [](XmlNode<char>* e) { PartialTableReference::CreateOneFromTableGUID("G")->CreateXMLNode(e); },
         "<e><hbt:tableGUID>G</hbt:tableGUID></e>"},
        {"default table", [](XmlNode<char>* e) { TableReference().CreateXMLNode(e); }, "<e><hbt:dbKey/></e>"},
        {"table",
         [](XmlNode<char>* e) {
             Make<TableReference>([](TableReference& t) {
                 t.SetDBKey("DB");
                 t.SetTableName("N");
             })->CreateXMLNode(e);
         },
         "<e><hbt:tableName>N</hbt:tableName><hbt:dbKey>DB</hbt:dbKey></e>"},
        {"database writes its key only",
         [](XmlNode<char>* e) {
             // The database is read from XML so that it has a volume name, which the expected
             // output shows is not written back. Only dbKey is written.
             ParsedXml xml("<d><dbKey>K</dbKey><volumeName>V</volumeName></d>");
             KXDatabase::CreateOne(xml.Root())->CreateXMLNode(e);
         },
         "<e><hbt:dbKey>K</hbt:dbKey></e>"},
    });
}

TEST(TypesReferenceWriter, NothingUnderAnElementOutsideADocument)
{
    // Each object gets a field that would normally be written (identity 1, a name, a pseudo value,
    // table identity 1). An empty result can then only come from the element being detached.
    SmartPtr<RecordReference> record(new RecordReference());
    record->SetIdentity(1);
    SmartPtr<AttributeReference> attribute(new AttributeReference());
    attribute->SetName("A");
    SmartPtr<AttributeReference> pseudo(new AttributeReference());
    pseudo->MakePseudoAttribute(AttributeReference::PseudoAttrs::name);
    SmartPtr<TableReference> table(new TableReference());
    table->SetTableID(1);
    const std::function<void(XmlNode<char>*)> writers[] = {
        [&](XmlNode<char>* e) { record->CreateXMLNode(e); },
        [&](XmlNode<char>* e) { attribute->CreateXMLNode(e); },
        [&](XmlNode<char>* e) { pseudo->CreateXMLNode(e); },
        [&](XmlNode<char>* e) { SubsetReference().CreateXMLNode(e); },
        [&](XmlNode<char>* e) { LayoutReference().CreateXMLNode(e); },
        [&](XmlNode<char>* e) { RecordLinkGroupReference().CreateXMLNode(e); },
        [&](XmlNode<char>* e) { ParameterReference().CreateXMLNode(e); },
        [&](XmlNode<char>* e) { PartialTableReference::CreateOneFromTableName("T")->CreateXMLNode(e); },
        [&](XmlNode<char>* e) { table->CreateXMLNode(e); },
        [&](XmlNode<char>* e) { KXDatabase().CreateXMLNode(e); },
    };
    for (const auto& write : writers) {
        // A fresh WriteTarget per writer gives each case its own document. The node from
        // CreateNode is never appended, so it stays outside the tree.
        WriteTarget target;
        XmlNode<char>* detached = XMLUtilites::CreateNode("d", std::string(), target.Document());
        write(detached);
        // Writing under the detached node must leave it as the bare "<d/>".
        EXPECT_EQ(PrintCompact(detached), "<d/>");
        // A null element must also be accepted. If the call throws, the test fails.
        write(nullptr);
    }
}

}  // namespace
