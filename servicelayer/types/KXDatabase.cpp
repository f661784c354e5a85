/*
 * Reads a database entry: the base reads its key, this constructor adds the volume name, and
 * assignment copies both. Writing is left to the base, so only the key is written.
 */
#include "KXDatabase.h"

#include "hvxMessage.h"

KXDatabase::KXDatabase() = default;
KXDatabase::~KXDatabase() = default;

KXDatabase::KXDatabase(const XmlNode<char>* node) : KXEntityReference(node)
{
    MessageReader(node).Text("volumeName", &m_name);
}

SmartPtr<KXDatabase> KXDatabase::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<KXDatabase>(node);
}

KXDatabase& KXDatabase::operator=(const KXDatabase& other)
{
    KXEntityReference::operator=(other);
    m_name = other.m_name;
    return *this;
}

std::string KXDatabase::GetName() const { return m_name; }
