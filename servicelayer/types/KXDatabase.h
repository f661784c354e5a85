#pragma once

#include <string>

#include "KXEntityReference.h"

// A database as the service lists it; written as its key only.
class HVXSL_API KXDatabase : public KXEntityReference {
public:
    KXDatabase();
    ~KXDatabase() override;

    static SmartPtr<KXDatabase> CreateOne(const XmlNode<char>* node);

    KXDatabase& operator=(const KXDatabase& other);

    std::string GetName() const;

protected:
    friend struct MessageFactory;
    explicit KXDatabase(const XmlNode<char>* node);

private:
    std::string m_name;
};
