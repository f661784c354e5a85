#pragma once

#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Base of every request class: writes the request's children under the body
// element that the operation layer made.
class HVXSL_API IRequest : public SmartPtrTarget_ts {
public:
    ~IRequest() override;
    virtual void CreateXMLNode(XmlNode<char>* element) const = 0;
};
