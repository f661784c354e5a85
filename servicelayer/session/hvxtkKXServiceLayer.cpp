#include "hvxtkKXServiceLayer.h"

#include "BrowseAttributeDetails.h"
#include "BrowseIntegrationProfiles.h"
#include "BrowseParameters.h"
#include "KXBinaryValues.h"
#include "KXDataValue.h"
#include "KXFilters.h"
#include "KXKeptText.h"
#include "KXFunctionalTypes.h"
#include "KXListValues.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXTabularValue.h"
#include "KXTextValues.h"

namespace hvx::internal {

// The process-wide state, one row per registry in the order it is built.
// Initialize runs the rows forwards, Shutdown backwards. Every init is
// guarded, so a second Initialize adds nothing; every shutdown frees once
// and clears its pointer. Rows without a shutdown fill text maps and sets,
// which stay filled until the library is unloaded.
struct StartupTable {
    struct Row {
        void (*init)();
        void (*shutdown)();
    };
    static const Row kRows[];
    static const std::size_t kRowCount;
};

const StartupTable::Row StartupTable::kRows[] = {
    // Value factories by type code. LinkedRecordsDataType stays unregistered:
    // "LINK" values are read only through the linked-records answer.
    {PointDataType::StaticInit, PointDataType::StaticShutdown},
    {RangeDataType::StaticInit, RangeDataType::StaticShutdown},
    {LogicalDataType::StaticInit, LogicalDataType::StaticShutdown},
    {DiscreteDataType::StaticInit, DiscreteDataType::StaticShutdown},
    {ShortTextDataType::StaticInit, ShortTextDataType::StaticShutdown},
    {LongTextDataType::StaticInit, LongTextDataType::StaticShutdown},
    {IntegerDataType::StaticInit, IntegerDataType::StaticShutdown},
    {DateTimeDataType::StaticInit, DateTimeDataType::StaticShutdown},
    {HyperlinkDataType::StaticInit, HyperlinkDataType::StaticShutdown},
    {HyperlinkDataType::HyperlinkDisplay::StaticInit, nullptr},
    {PictureDataType::StaticInit, PictureDataType::StaticShutdown},
    {FileDataType::StaticInit, FileDataType::StaticShutdown},
    {TabularDataType::StaticInit, TabularDataType::StaticShutdown},
    {FloatFunctionalSeriesDataType::StaticInit, FloatFunctionalSeriesDataType::StaticShutdown},
    {FloatFunctionalGriddedDataType::StaticInit, FloatFunctionalGriddedDataType::StaticShutdown},
    {ListDataType::StaticInit, ListDataType::StaticShutdown},
    {EmptyDataType::StaticInit, EmptyDataType::StaticShutdown},

    // Element-name registries of attribute values, table cells and list items.
    {AttributeValue::StaticInit, AttributeValue::StaticShutdown},
    {TabularDataCell::StaticInit, TabularDataCell::StaticShutdown},
    {ListItem::StaticInit, ListItem::StaticShutdown},

    // Enumeration text maps and sets of the message classes.
    {AttributeDetail::StaticInit, nullptr},
    {TableFilters::StaticInit, nullptr},
    {ParameterDetail::StaticInit, nullptr},
    {GetIntegrationProfiles::StaticInit, nullptr},
};

const std::size_t StartupTable::kRowCount = sizeof(kRows) / sizeof(kRows[0]);

}  // namespace hvx::internal

// Initialize and Shutdown run while no other thread uses the library.
namespace hvxtkKXServiceLayer {

void Initialize()
{
    using hvx::internal::StartupTable;
    for (std::size_t i = 0; i < StartupTable::kRowCount; ++i)
        StartupTable::kRows[i].init();
}

void Shutdown()
{
    using hvx::internal::StartupTable;
    for (std::size_t i = StartupTable::kRowCount; i-- > 0;) {
        if (StartupTable::kRows[i].shutdown)
            StartupTable::kRows[i].shutdown();
    }
}

KeptBodyCounts KeptBodyState()
{
    const hvx::internal::KeptBytes::Counts counts = hvx::internal::KeptBytes::State();
    return KeptBodyCounts{counts.heldBytes, counts.cachedBytes};
}

}  // namespace hvxtkKXServiceLayer
