#include "hvxtkKXServiceLayer.h"

#include "KXBinaryValues.h"
#include "KXDataValue.h"
#include "KXFilters.h"
#include "KXFunctionalTypes.h"
#include "KXListValues.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXTabularValue.h"
#include "KXTextValues.h"

namespace {

// Written only by Initialize and Shutdown, which run while no other thread
// uses the library.
bool s_initialised = false;

}  // namespace

namespace hvxtkKXServiceLayer {

void Initialize()
{
    // A second call would only make a second set of factories that nothing frees.
    if (s_initialised)
        return;
    s_initialised = true;

    PointDataType::StaticInit();
    RangeDataType::StaticInit();
    LogicalDataType::StaticInit();
    DiscreteDataType::StaticInit();
    ShortTextDataType::StaticInit();
    LongTextDataType::StaticInit();
    IntegerDataType::StaticInit();
    DateTimeDataType::StaticInit();
    HyperlinkDataType::StaticInit();
    HyperlinkDataType::HyperlinkDisplay::StaticInit();
    PictureDataType::StaticInit();
    FileDataType::StaticInit();
    TabularDataType::StaticInit();
    FloatFunctionalSeriesDataType::StaticInit();
    FloatFunctionalGriddedDataType::StaticInit();
    ListDataType::StaticInit();
    EmptyDataType::StaticInit();
    // LinkedRecordsDataType stays unregistered: "LINK" values are read only
    // through the linked-records answer.

    AttributeValue::StaticInit();
    TabularDataCell::StaticInit();
    ListItem::s_factory = new ContainedDataValueFactory();
    ListItem::RegisterTypes();

    // AttributeDetail::StaticInit() joins here once that message class exists.
    TableFilters::StaticInit();
    // ParameterDetail::StaticInit() and GetIntegrationProfiles::StaticInit()
    // follow once those message classes exist.
}

void Shutdown()
{
    if (!s_initialised)
        return;
    s_initialised = false;

    delete ListItem::s_factory;
    ListItem::s_factory = nullptr;
    TabularDataCell::StaticShutdown();
    AttributeValue::StaticShutdown();

    EmptyDataType::StaticShutdown();
    ListDataType::StaticShutdown();
    FloatFunctionalGriddedDataType::StaticShutdown();
    FloatFunctionalSeriesDataType::StaticShutdown();
    TabularDataType::StaticShutdown();
    FileDataType::StaticShutdown();
    PictureDataType::StaticShutdown();
    HyperlinkDataType::StaticShutdown();
    DateTimeDataType::StaticShutdown();
    IntegerDataType::StaticShutdown();
    LongTextDataType::StaticShutdown();
    ShortTextDataType::StaticShutdown();
    DiscreteDataType::StaticShutdown();
    LogicalDataType::StaticShutdown();
    RangeDataType::StaticShutdown();
    PointDataType::StaticShutdown();
}

}  // namespace hvxtkKXServiceLayer
