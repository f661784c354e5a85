/*
 * Checks that each reference type's CreateOne reads its fields from an XML element, and reports
 * malformed values as errors. Small helpers read a node with one type's CreateOne and flatten the
 * result into a pipe-separated string, so one expected string covers every field at once.
 * RunReaderTable pairs XML snippets with a helper and the expected string. RunReadErrorTable pairs
 * snippets with the ReadError kind that reading must raise. A last test checks that a null element
 * yields an empty pointer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "KXDatabase.h"
#include "KXEntityReference.h"
#include "KXTableReference.h"
#include "MessageTestSupport.h"

namespace {

// Formats a partial table as {identity,GUID,name}, or "null" when the pointer is empty. This keeps
// an absent table apart from a present but empty one, which prints as {0,,}.
std::string TableFields(const SmartPtr<PartialTableReference>& t)
{
    if (!t)
        return "null";
    return "{" + std::to_string(t->GetTableID()) + "," + t->GetTableGUID() + "," + t->GetTableName() + "}";
}

// Dereferences the created object without a check, so it is only used with real elements. It
// prints DB key, identity, record GUID and history GUID in that order, so "<r/>" gives "|0||".
std::string Record(const XmlNode<char>* n)
{
    SmartPtr<RecordReference> r = RecordReference::CreateOne(n);
    return r->GetDBKey() + "|" + std::to_string(r->GetIdentity()) + "|" + r->GetRecordGUID() + "|" + r->GetHistoryGUID();
}

std::string Attribute(const XmlNode<char>* n)
{
    SmartPtr<AttributeReference> a = AttributeReference::CreateOne(n);
    // The standard-name flag prints as std or nonstd, followed by the attribute's table or "null"
    // when it has none.
    return a->GetDBKey() + "|" + std::to_string(a->GetAttributeID()) + "|" + a->GetName() + "|" +
           (a->GetIsStandardName() ? "std" : "nonstd") + "|" + TableFields(a->GetPartialTableReference());
}

std::string Subset(const XmlNode<char>* n)
{
    SmartPtr<SubsetReference> s = SubsetReference::CreateOne(n);
    return s->GetDBKey() + "|" + std::to_string(s->GetSubsetIdentity()) + "|" + s->GetName() + "|" +
           TableFields(s->GetPartialTableReference());
}

std::string Layout(const XmlNode<char>* n)
{
    SmartPtr<LayoutReference> l = LayoutReference::CreateOne(n);
    return l->GetDBKey() + "|" + std::to_string(l->GetLayoutIdentity()) + "|" + l->GetName() + "|" +
           TableFields(l->GetPartialTableReference());
}

std::string LinkGroup(const XmlNode<char>* n)
{
    SmartPtr<RecordLinkGroupReference> g = RecordLinkGroupReference::CreateOne(n);
    // The link-group type sits between identity and name, so a missing type shows up as "Unknown"
    // in the third field.
    return g->GetDBKey() + "|" + std::to_string(g->GetRecordLinkGroupIdentity()) + "|" + g->GetRecordLinkGroupType() +
           "|" + g->GetName() + "|" + (g->GetStandard() ? "std" : "nonstd") + "|" +
           TableFields(g->GetPartialTableReference());
}

std::string Parameter(const XmlNode<char>* n)
{
    SmartPtr<ParameterReference> p = ParameterReference::CreateOne(n);
    return p->GetDBKey() + "|" + std::to_string(p->GetID()) + "|" + p->GetName();
}

// Only the key is compared, since that is the one field read for a profile.
std::string Profile(const XmlNode<char>* n) { return IntegrationProfileReference::CreateOne(n)->GetKey(); }

std::string Partial(const XmlNode<char>* n) { return TableFields(PartialTableReference::CreateOne(n)); }

std::string Table(const XmlNode<char>* n)
{
    SmartPtr<TableReference> t = TableReference::CreateOne(n);
    // Table fields come first and the DB key follows them, so "{0,,N}|DB" means name N in database
    // DB.
    return TableFields(t) + "|" + t->GetDBKey();
}

std::string Database(const XmlNode<char>* n)
{
    SmartPtr<KXDatabase> d = KXDatabase::CreateOne(n);
    return d->GetDBKey() + "|" + d->GetName();
}

TEST(TypesReferenceReader, FieldsTable)
{
    // Rows pin down the reader's rules. Element prefixes are ignored ("a:dbKey" is read), but case
    // is not ("DBKey" and "key" are skipped). The first of duplicate elements wins ("a", not "b").
    // recordHistoryIdentity counts only inside identity. " 17xyz" reads as 17. An attribute's
    // table and its isStandard flag count only inside name. A link group's flag counts only on
    // recordLinkGroupName. Subsets, layouts and link groups keep an empty {0,,} table when none is
    // given. A type attribute with prefix "x" leaves the type as "Unknown".
    RunReaderTable({
        // records
        {"<r/>", Record, "|0||"},
        {"<r><a:dbKey>DB</a:dbKey><b:identity><c:recordHistoryIdentity>42</c:recordHistoryIdentity></b:identity>"
         "<recordGUID>rg</recordGUID><recordHistoryGUID>hg</recordHistoryGUID></r>",
         Record, "DB|42|rg|hg"},
        {"<r><identity/><recordHistoryIdentity>5</recordHistoryIdentity></r>", Record, "|0||"},
        {"<r><identity><recordHistoryIdentity> 17xyz</recordHistoryIdentity></identity></r>", Record, "|17||"},
        {"<r><DBKey>no</DBKey><RecordGUID>no</RecordGUID><dbKey/></r>", Record, "|0||"},
        {"<r><recordGUID>a</recordGUID><recordGUID>b</recordGUID><extra>x</extra></r>", Record, "|0|a|"},
        // attributes
        {"<a><dbKey>DB</dbKey><attributeIdentity>7</attributeIdentity></a>", Attribute, "DB|7||nonstd|null"},
        {"<a><name isStandard='true'><attributeName>Density</attributeName></name></a>", Attribute,
         "|0|Density|std|null"},
        {"<a><hbt:name hbt:isStandard='F'><hbt:table><tableIdentity>3</tableIdentity></hbt:table>"
         "<hbt:attributeName>D</hbt:attributeName></hbt:name></a>",
         Attribute, "|0|D|nonstd|{3,,}"},
        {"<a><name><pseudo>shortName</pseudo></name></a>", Attribute, "|0||nonstd|null"},
        {"<a><attributeName>outside</attributeName><table><tableName>T</tableName></table></a>", Attribute,
         "|0||nonstd|null"},
        // subsets and layouts: the eager table stays unless "table" is inside "name"
        {"<s/>", Subset, "|0||{0,,}"},
        {"<s><subsetIdentity>4</subsetIdentity><name><subsetName>S</subsetName></name></s>", Subset, "|4|S|{0,,}"},
        {"<s><name><table><tableGUID>g</tableGUID></table><subsetName>S</subsetName></name></s>", Subset, "|0|S|{0,g,}"},
        {"<l><dbKey>K</dbKey><name><layoutName>L</layoutName><table><tableName>T</tableName></table></name></l>", Layout,
         "K|0|L|{0,,T}"},
        {"<l><layoutIdentity>9</layoutIdentity><subsetIdentity>1</subsetIdentity></l>", Layout, "|9||{0,,}"},
        // record link groups
        {"<g><recordLinkGroupIdentity recordLinkGroupType='dynamic'>3</recordLinkGroupIdentity></g>", LinkGroup,
         "|3|dynamic||nonstd|{0,,}"},
        {"<g><recordLinkGroupIdentity x:recordLinkGroupType='Static'>3</recordLinkGroupIdentity></g>", LinkGroup,
         "|3|Unknown||nonstd|{0,,}"},
        {"<g><name><recordLinkGroupName isStandard='yes'>G</recordLinkGroupName></name></g>", LinkGroup,
         "|0|Unknown|G|std|{0,,}"},
        {"<g><name><recordLinkGroupName>G</recordLinkGroupName><table><tableName>T</tableName></table></name></g>",
         LinkGroup, "|0|Unknown|G|nonstd|{0,,T}"},
        {"<g><name isStandard='true'><recordLinkGroupName>G</recordLinkGroupName></name></g>", LinkGroup,
         "|0|Unknown|G|nonstd|{0,,}"},
        // parameters and profiles
        {"<p><dbKey>K</dbKey><parameterIdentity>8</parameterIdentity><name>P</name></p>", Parameter, "K|8|P"},
        {"<p><name/></p>", Parameter, "|0|"},
        {"<i><Key>profile</Key></i>", Profile, "profile"},
        {"<i><key>lower</key></i>", Profile, ""},
        // tables and databases
        {"<t/>", Partial, "{0,,}"},
        {"<t><tableName>N</tableName><tableIdentity>-1</tableIdentity><tableGUID>G</tableGUID></t>", Partial,
         "{-1,G,N}"},
        {"<t><tableName>N</tableName><dbKey>DB</dbKey></t>", Table, "{0,,N}|DB"},
        {"<d><dbKey>K</dbKey><volumeName>V</volumeName></d>", Database, "K|V"},
        {"<d><name>no</name></d>", Database, "|"},
    });
}

TEST(TypesReferenceReader, MalformedValuesThrow)
{
    // Empty or non-numeric identities raise InvalidArgument, and 99999999999 in either sign raises
    // OutOfRange. isStandard values "maybe", "" and " true" raise Boolean, so the flag is not
    // trimmed, even though "F" and "yes" were accepted above. A bad tableIdentity fails the same
    // way through an attribute's name, a partial table and a full table.
    RunReadErrorTable({
        {"<r><identity><recordHistoryIdentity/></identity></r>", Record, ReadError::InvalidArgument},
        {"<r><identity><recordHistoryIdentity>x1</recordHistoryIdentity></identity></r>", Record,
         ReadError::InvalidArgument},
        {"<a><attributeIdentity>99999999999</attributeIdentity></a>", Attribute, ReadError::OutOfRange},
        {"<a><name isStandard='maybe'/></a>", Attribute, ReadError::Boolean},
        {"<a><name isStandard=''/></a>", Attribute, ReadError::Boolean},
        {"<a><name><table><tableIdentity>t</tableIdentity></table></name></a>", Attribute, ReadError::InvalidArgument},
        {"<s><subsetIdentity>none</subsetIdentity></s>", Subset, ReadError::InvalidArgument},
        {"<l><layoutIdentity/></l>", Layout, ReadError::InvalidArgument},
        {"<g><name><recordLinkGroupName isStandard=' true'/></name></g>", LinkGroup, ReadError::Boolean},
        {"<g><recordLinkGroupIdentity>abc</recordLinkGroupIdentity></g>", LinkGroup, ReadError::InvalidArgument},
        {"<p><parameterIdentity>-99999999999</parameterIdentity></p>", Parameter, ReadError::OutOfRange},
        {"<t><tableIdentity>?</tableIdentity></t>", Partial, ReadError::InvalidArgument},
        {"<t><tableIdentity>?</tableIdentity></t>", Table, ReadError::InvalidArgument},
    });
}

TEST(TypesReferenceReader, NullElementGivesNullObject)
{
    // Every type's CreateOne, all ten of them, must turn a null element into an empty pointer
    // rather than throw.
    EXPECT_FALSE(RecordReference::CreateOne(nullptr));
    EXPECT_FALSE(AttributeReference::CreateOne(nullptr));
    EXPECT_FALSE(SubsetReference::CreateOne(nullptr));
    EXPECT_FALSE(LayoutReference::CreateOne(nullptr));
    EXPECT_FALSE(RecordLinkGroupReference::CreateOne(nullptr));
    EXPECT_FALSE(ParameterReference::CreateOne(nullptr));
    EXPECT_FALSE(IntegrationProfileReference::CreateOne(nullptr));
    EXPECT_FALSE(PartialTableReference::CreateOne(nullptr));
    EXPECT_FALSE(TableReference::CreateOne(nullptr));
    EXPECT_FALSE(KXDatabase::CreateOne(nullptr));
}

}  // namespace
