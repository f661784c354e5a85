// The unit, unit-system, currency and unit-conversion messages.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "BrowseUnits.h"
#include "MessageTestSupport.h"

namespace {

// Prints with the stream's default six significant digits, so the expected texts read "1.08",
// "-459.67" and "0.86" for 8.6e-1, and whole values such as 0 or 1 print without a decimal point.
std::string Num(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Builds a writer for a table row. Every call of the returned closure default-constructs a fresh
// Request, runs setUp on it and writes it into the given element. Running one closure twice
// therefore gives two independent requests. setUp is captured by value, so the closure outlives
// the lambda passed in.
template <class Request>
std::function<void(XmlNode<char>*)> Write(std::function<void(Request&)> setUp)
{
    return [setUp](XmlNode<char>* e) {
        Request request;
        setUp(request);
        request.CreateXMLNode(e);
    };
}

// Leaving the currency empty is what the expectations rely on: Context("SI") writes only
// hbt:unitSystem and no hbt:currency element.
SmartPtr<UnitConversionContext> Context(const std::string& unitSystem, const std::string& currency = "")
{
    SmartPtr<UnitConversionContext> context(new UnitConversionContext());
    context->SetUnitSystem(unitSystem);
    context->SetCurrency(currency);
    return context;
}

// The expected texts set the writing rules. GetUnitSystems writes both dbKey and excludeCurrencies
// even untouched. GetUnits and GetUnitConversions always write dbKey, empty or not. A
// GetUnitConversions container appears only when one of its fields is set. unitConversionContexts
// needs a source currency or any context. sourceUnits needs a target currency or any symbol.
TEST(BrowseUnits, RequestWriters)
{
    // Each row gets its own document with one element "e" from RunWriterTable, and the row's text
    // names the failing case.
    RunWriterTable({
        {"GetUnitSystems default: key and flag always", Write<GetUnitSystems>([](GetUnitSystems&) {}),
         "<e><brow:dbKey/><brow:excludeCurrencies>false</brow:excludeCurrencies></e>"},
        {"GetUnitSystems set", Write<GetUnitSystems>([](GetUnitSystems& r) {
             // Setting both fields replaces the empty key with text and turns the flag's "false"
             // into "true".
             r.SetDBKey("Sample_Alloys");
             r.SetExcludeCurrencies(true);
         }),
         "<e><brow:dbKey>Sample_Alloys</brow:dbKey><brow:excludeCurrencies>true</brow:excludeCurrencies></e>"},
        {"GetUnits writes its key, also empty", Write<GetUnits>([](GetUnits&) {}), "<e><brow:dbKey/></e>"},
        {"GetUnitConversions default: only the key", Write<GetUnitConversions>([](GetUnitConversions&) {}),
         "<e><brow:dbKey/></e>"},
        {"only a target currency", Write<GetUnitConversions>([](GetUnitConversions& r) { r.SetTargetCurrency("USD"); }),
         "<e><brow:dbKey/><brow:sourceUnits><brow:targetCurrency>USD</brow:targetCurrency></brow:sourceUnits></e>"},
        {"only a source currency",
         Write<GetUnitConversions>([](GetUnitConversions& r) { r.SetSourceCurrency("EUR"); }),
         "<e><brow:dbKey/><brow:unitConversionContexts><brow:sourceCurrency>EUR</brow:sourceCurrency>"
         "</brow:unitConversionContexts></e>"},
        {"contexts without a source currency, an empty context still gives its element",
         Write<GetUnitConversions>([](GetUnitConversions& r) {
             // A default-constructed context with nothing set still writes an empty
             // brow:unitConversionContext. Only a null pointer is left out.
             r.AddUnitConversionContext(Context("SI"));
             r.AddUnitConversionContext(SmartPtr<UnitConversionContext>(new UnitConversionContext()));
         }),
         "<e><brow:dbKey/><brow:unitConversionContexts><brow:unitConversionContext><hbt:unitSystem>SI"
         "</hbt:unitSystem></brow:unitConversionContext><brow:unitConversionContext/>"
         "</brow:unitConversionContexts></e>"},
        {"everything, currencies first in their containers, an empty symbol kept",
         Write<GetUnitConversions>([](GetUnitConversions& r) {
             // SetUnitSymbols replaces the list and AddUnitSymbol appends. {"MPa", ""} followed by
             // "K" writes three symbols, and the empty one appears as <brow:unitSymbol/>. Each
             // container's currency is written before its list.
             r.SetDBKey("Sample_Alloys");
             r.SetSourceCurrency("EUR");
             r.SetUnitConversionContexts({Context("US Customary", "USD"), Context("Metric")});
             r.SetTargetCurrency("GBP");
             r.SetUnitSymbols({"MPa", ""});
             r.AddUnitSymbol("K");
         }),
         "<e><brow:dbKey>Sample_Alloys</brow:dbKey><brow:unitConversionContexts>"
         "<brow:sourceCurrency>EUR</brow:sourceCurrency><brow:unitConversionContext><hbt:unitSystem>US Customary"
         "</hbt:unitSystem><hbt:currency>USD</hbt:currency></brow:unitConversionContext>"
         "<brow:unitConversionContext><hbt:unitSystem>Metric</hbt:unitSystem></brow:unitConversionContext>"
         "</brow:unitConversionContexts><brow:sourceUnits><brow:targetCurrency>GBP</brow:targetCurrency>"
         "<brow:unitSymbol>MPa</brow:unitSymbol><brow:unitSymbol/><brow:unitSymbol>K</brow:unitSymbol>"
         "</brow:sourceUnits></e>"},
        // A null context would have nothing to write itself with: it is skipped.
        {"null context skipped", Write<GetUnitConversions>([](GetUnitConversions& r) {
             // Nulls at both ends around one real context, so the output holds only the SI entry,
             // wherever the nulls stand.
             r.AddUnitConversionContext(SmartPtr<UnitConversionContext>());
             r.AddUnitConversionContext(Context("SI"));
             r.AddUnitConversionContext(SmartPtr<UnitConversionContext>());
         }),
         "<e><brow:dbKey/><brow:unitConversionContexts><brow:unitConversionContext><hbt:unitSystem>SI"
         "</hbt:unitSystem></brow:unitConversionContext></brow:unitConversionContexts></e>"},
        {"only null contexts: the container alone", Write<GetUnitConversions>([](GetUnitConversions& r) {
             // A list holding only a null still writes the empty container. The container depends
             // on the list being non-empty, not on any entry being written.
             r.AddUnitConversionContext(SmartPtr<UnitConversionContext>());
         }),
         "<e><brow:dbKey/><brow:unitConversionContexts/></e>"},
    });

    // Not under a document: nothing is written.
    XmlDocument<char> document;
    // The node is created with the document but never appended to it. The writers below must leave
    // it untouched.
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    Write<GetUnitConversions>([](GetUnitConversions& r) { r.AddUnitSymbol("MPa"); })(loose);
    Write<GetUnitSystems>([](GetUnitSystems&) {})(loose);
    Write<GetUnits>([](GetUnits&) {})(loose);
    // A null element must be accepted without effect.
    GetUnits().CreateXMLNode(nullptr);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
}

// Checks that assignment copies values but shares the context objects.
TEST(BrowseUnits, RequestAccessorsAndAssignment)
{
    GetUnitConversions source;
    source.SetDBKey("K");
    source.SetSourceCurrency("EUR");
    source.AddUnitConversionContext(Context("SI"));
    source.SetTargetCurrency("USD");
    source.AddUnitSymbol("MPa");
    GetUnitConversions copy;
    // The copy starts with a symbol of its own. Equal output after the assignment shows that
    // assignment replaces the list rather than appending to it.
    copy.AddUnitSymbol("old");
    copy = source;
    EXPECT_EQ(WrittenXml(copy), WrittenXml(source));
    ASSERT_EQ(copy.GetUnitConversionContexts().size(), 1u);
    // Pointer equality: the assignment copies the SmartPtr, so both requests refer to one context
    // object.
    EXPECT_TRUE(copy.GetUnitConversionContexts()[0] == source.GetUnitConversionContexts()[0]);  // shared
    // The source currency is held by value, so changing the source later leaves the copy at "EUR".
    source.SetSourceCurrency("GBP");
    EXPECT_EQ(copy.GetSourceCurrency(), "EUR");

    GetUnitSystems systems;
    systems.SetDBKey("K");
    systems.SetExcludeCurrencies(true);
    GetUnitSystems systemsCopy;
    systemsCopy = systems;
    EXPECT_EQ(systemsCopy.GetDBKey(), "K");
    EXPECT_TRUE(systemsCopy.GetExcludeCurrencies());

    GetUnits units;
    units.SetDBKey("K");
    GetUnits unitsCopy;
    unitsCopy = units;
    EXPECT_EQ(unitsCopy.GetDBKey(), "K");
}

// The map as "key:symbol/flag,...;" in key order.
std::string Units(const XmlNode<char>* node)
{
    // Entries come out in map order. The first reader case gives "A:MPa/0,EUR/kg/1,;": key, colon,
    // then symbol/flag per unit, and ";" ends each key. A key with no units gives "B:;".
    SmartPtr<GetUnitsResponse> response = GetUnitsResponse::CreateOne(node);
    std::string fields;
    for (const auto& entry : response->AccessUnits()) {
        fields += entry.first + ":";
        for (const GetUnitsResponse::UnitSymbol& unit : entry.second)
            fields += unit.symbol + "/" + (unit.hasCurrency ? "1" : "0") + ",";
        fields += ";";
    }
    return fields;
}

// Reads of GetUnitsResponse. The cases show that "Yes", "T", "y" and "1" read as true and "false",
// "0" and "n" as false.
TEST(BrowseUnits, UnitsReader)
{
    // In the third case a unit lacking either attribute is dropped: hasCurrency-only and
    // symbol-only units vanish. Attributes with an "x:" prefix are still read, and an empty symbol
    // is kept. In the fourth case an "x:" prefixed Databases element is still read. The keys sort
    // as "", "B", "b".
    RunReaderTable({
        {"<r><Databases><Database><dbKey>A</dbKey><Units><Unit symbol=\"MPa\" hasCurrency=\"false\"/>"
         "<Unit symbol=\"EUR/kg\" hasCurrency=\"Yes\"/></Units></Database></Databases></r>",
         Units, "A:MPa/0,EUR/kg/1,;"},
        // One key in two elements gives one list, in document order.
        {"<r><Databases><Database><dbKey>A</dbKey><Units><Unit symbol=\"a1\" hasCurrency=\"0\"/></Units></Database>"
         "<Database><dbKey>B</dbKey></Database>"
         "<Database><dbKey>A</dbKey><Units><Unit symbol=\"a2\" hasCurrency=\"T\"/></Units></Database></Databases></r>",
         Units, "A:a1/0,a2/1,;B:;"},
        // Without a key the database is skipped; a unit lacking an attribute too.
        {"<r><Databases><Database><Units><Unit symbol=\"x\" hasCurrency=\"1\"/></Units></Database>"
         "<Database><dbKey>C</dbKey><Units><Unit hasCurrency=\"1\"/><Unit symbol=\"y\"/>"
         "<Unit x:symbol=\"z\" x:hasCurrency=\"n\"/><Unit symbol=\"\" hasCurrency=\"y\"/></Units></Database>"
         "</Databases></r>",
         Units, "C:z/0,/1,;"},
        // Keys in byte order; an empty key is a key.
        {"<r><x:Databases><Database><dbKey>b</dbKey></Database><Database><dbKey>B</dbKey></Database>"
         "<Database><dbKey/></Database></x:Databases></r>",
         Units, ":;B:;b:;"},
        // Names are case-sensitive.
        {"<r><databases><Database><dbKey>A</dbKey></Database></databases></r>", Units, ""},
        {"<r><Databases><database><dbKey>A</dbKey></database></Databases></r>", Units, ""},
        {"<r><Databases><Database><dbKey>A</dbKey><units><Unit symbol=\"s\" hasCurrency=\"1\"/></units>"
         "</Database></Databases></r>",
         Units, "A:;"},
        {"<r/>", Units, ""},
    });
    // Both values fail as booleans, "maybe" and an empty one. RunReadErrorTable then expects a
    // std::runtime_error with the text "boolean value not parseable".
    RunReadErrorTable({
        {"<r><Databases><Database><dbKey>A</dbKey><Units><Unit symbol=\"s\" hasCurrency=\"maybe\"/></Units>"
         "</Database></Databases></r>",
         [](const XmlNode<char>* n) { GetUnitsResponse::CreateOne(n); }, ReadError::Boolean},
        {"<r><Databases><Database><dbKey>A</dbKey><Units><Unit symbol=\"s\" hasCurrency=\"\"/></Units>"
         "</Database></Databases></r>",
         [](const XmlNode<char>* n) { GetUnitsResponse::CreateOne(n); }, ReadError::Boolean},
    });
    // A null node yields a null response rather than an empty one.
    EXPECT_FALSE(GetUnitsResponse::CreateOne(nullptr));
}

// A currency as "code=name@factor". An empty currency element reads as "=@0".
std::string Currency(const SmartPtr<CurrencyDetail>& c)
{
    return c->GetCode() + "=" + c->GetName() + "@" + Num(c->GetFactor());
}

// Reads as "dbKey|systems,...|currencies,...". An empty answer gives "||".
std::string UnitSystems(const XmlNode<char>* node)
{
    SmartPtr<GetUnitSystemsResponse> response = GetUnitSystemsResponse::CreateOne(node);
    std::string fields = response->GetDBKey() + "|";
    for (const std::string& system : response->AccessUnitSystems())
        fields += system + ",";
    fields += "|";
    for (const auto& currency : response->AccessCurrencies())
        fields += Currency(currency) + ",";
    return fields;
}

// GetCurrenciesResponse has no key or systems, so only the currency list is joined.
std::string Currencies(const XmlNode<char>* node)
{
    SmartPtr<GetCurrenciesResponse> response = GetCurrenciesResponse::CreateOne(node);
    std::string fields;
    for (const auto& currency : response->AccessCurrencies())
        fields += Currency(currency) + ",";
    return fields;
}

// Reads of the unit-system and currency responses.
TEST(BrowseUnits, UnitSystemsAndCurrenciesReaders)
{
    // An empty unitSystem element stays in the list as an empty name ("SI,,Metric,"). A unitSystem
    // outside its unitSystems container is ignored. For GetCurrencies, an "a:" prefix is read but
    // a capitalised Currency is not. The currencies container is skipped there, so X never
    // appears.
    RunReaderTable({
        {"<r><dbKey>A</dbKey><unitSystems><unitSystem>SI</unitSystem><unitSystem/><unitSystem>Metric</unitSystem>"
         "</unitSystems><currencies><currency><code>USD</code><name>US dollar</name><factor>1.08</factor>"
         "</currency><currency/></currencies></r>",
         UnitSystems, "A|SI,,Metric,|USD=US dollar@1.08,=@0,"},
        // A currency without a factor reads 0.
        {"<r><currencies><currency><code>EUR</code></currency></currencies><unitSystem>loose</unitSystem></r>",
         UnitSystems, "||EUR=@0,"},
        {"<r/>", UnitSystems, "||"},
        // GetCurrencies reads the currencies directly under its element, never a container.
        {"<r><currency><code>EUR</code><factor>1</factor></currency><currencies><currency><code>X</code>"
         "</currency></currencies><a:currency><code>GBP</code><factor>8.6e-1</factor></a:currency></r>",
         Currencies, "EUR=@1,GBP=@0.86,"},
        {"<r><Currency><code>EUR</code></Currency></r>", Currencies, ""},
    });
    // A present factor must parse. "abc" and an empty factor element both give
    // std::invalid_argument, while a missing factor reads 0. A value too large for a double,
    // 1e999, gives std::out_of_range.
    RunReadErrorTable({
        {"<r><currency><factor>abc</factor></currency></r>",
         [](const XmlNode<char>* n) { GetCurrenciesResponse::CreateOne(n); }, ReadError::InvalidArgument},
        {"<r><currencies><currency><factor/></currency></currencies></r>",
         [](const XmlNode<char>* n) { GetUnitSystemsResponse::CreateOne(n); }, ReadError::InvalidArgument},
        {"<r><currency><factor>1e999</factor></currency></r>",
         [](const XmlNode<char>* n) { GetCurrenciesResponse::CreateOne(n); }, ReadError::OutOfRange},
    });
    EXPECT_FALSE(GetUnitSystemsResponse::CreateOne(nullptr));
    EXPECT_FALSE(GetCurrenciesResponse::CreateOne(nullptr));
    EXPECT_FALSE(CurrencyDetail::CreateOne(nullptr));
    // A default CurrencyDetail starts with factor 0, the same value a currency read without a
    // factor gets.
    EXPECT_EQ(CurrencyDetail().GetFactor(), 0.0);
}

// One conversion as "source>target*factor+offset,". A negative offset shows as "+-459.67".
std::string Conversions(const std::vector<UnitConversion::Conversion>& conversions)
{
    std::string fields;
    for (const auto& c : conversions)
        fields += c.sourceSymbol + ">" + c.targetSymbol + "*" + Num(c.factor) + "+" + Num(c.offset) + ",";
    return fields;
}

// Reads as "dbKey|" followed by one "system/currency[conversions]" per context entry, then "|" and
// the flattened source units.
std::string UnitConversions(const XmlNode<char>* node)
{
    SmartPtr<GetUnitConversionsResponse> response = GetUnitConversionsResponse::CreateOne(node);
    std::string fields = response->GetDBKey() + "|";
    for (const auto& system : response->AccessConversions()) {
        // The context may be null. An empty unitConversionContext element reads that way and
        // prints as "-[]".
        const SmartPtr<UnitConversionContext> context = system->GetUnitSystem();
        fields += (context ? context->GetUnitSystem() + "/" + context->GetCurrency() : std::string("-")) + "[" +
                  Conversions(system->AccessConversions()) + "]";
    }
    return fields + "|" + Conversions(response->AccessSourceUnits());
}

// Reads of GetUnitConversionsResponse.
TEST(BrowseUnits, UnitConversionsReader)
{
    // In the first case the context comes from the capitalised inner UnitConversionContext. A
    // missing Factor reads 1 and a missing Offset reads 0, giving "degC>K*1+273.15". Each
    // sourceUnit's sourceSymbol becomes the source of all its conversions, flattened into one
    // list. In the second case a context conversion needs both symbols, and "x:" prefixed ones
    // still count. A source conversion needs its targetSymbol, even an empty one. A sourceUnit
    // without a symbol is dropped whole.
    RunReaderTable({
        {"<r><dbKey>A</dbKey><unitConversionContexts><unitConversionContext><UnitConversionContext>"
         "<unitSystem>US Customary</unitSystem><currency>USD</currency></UnitConversionContext><Conversions>"
         "<Conversion sourceSymbol=\"K\" targetSymbol=\"degF\"><Factor>1.8</Factor><Offset>-459.67</Offset>"
         "</Conversion><Conversion sourceSymbol=\"MPa\" targetSymbol=\"ksi\"><Factor>0.145</Factor></Conversion>"
         "</Conversions></unitConversionContext><unitConversionContext/></unitConversionContexts>"
         "<sourceUnits><sourceUnit sourceSymbol=\"degC\"><Conversion targetSymbol=\"K\"><Offset>273.15</Offset>"
         "</Conversion><Conversion targetSymbol=\"degF\"><Factor>1.8</Factor><Offset>32</Offset></Conversion>"
         "</sourceUnit></sourceUnits></r>",
         UnitConversions, "A|US Customary/USD[K>degF*1.8+-459.67,MPa>ksi*0.145+0,]-[]|degC>K*1+273.15,degC>degF*1.8+32,"},
        // A conversion without both symbols is skipped, and a source unit without its symbol.
        {"<r><unitConversionContexts><unitConversionContext><Conversions><Conversion sourceSymbol=\"a\"/>"
         "<Conversion targetSymbol=\"b\"/><Conversion x:sourceSymbol=\"c\" x:targetSymbol=\"d\"/></Conversions>"
         "</unitConversionContext></unitConversionContexts><sourceUnits><sourceUnit><Conversion targetSymbol=\"e\"/>"
         "</sourceUnit><sourceUnit sourceSymbol=\"f\"><Conversion sourceSymbol=\"g\"/><Conversion targetSymbol=\"\"/>"
         "</sourceUnit></sourceUnits></r>",
         UnitConversions, "|-[c>d*1+0,]|f>*1+0,"},
        // Case matters: lower-case "factor", "conversions" and "conversion" are not read.
        {"<r><unitConversionContexts><unitConversionContext><conversions><Conversion sourceSymbol=\"a\" "
         "targetSymbol=\"b\"/></conversions><Conversions><Conversion sourceSymbol=\"a\" targetSymbol=\"b\">"
         "<factor>9</factor><offset>9</offset></Conversion><conversion sourceSymbol=\"x\" targetSymbol=\"y\"/>"
         "</Conversions></unitConversionContext></unitConversionContexts></r>",
         UnitConversions, "|-[a>b*1+0,]|"},
        {"<r/>", UnitConversions, "||"},
    });
    // A bad Factor gives std::invalid_argument and an overflowing Offset gives std::out_of_range.
    // The third case shows the context reader also parses an absoluteUnits flag as a boolean.
    RunReadErrorTable({
        {"<r><sourceUnits><sourceUnit sourceSymbol=\"a\"><Conversion targetSymbol=\"b\"><Factor>x</Factor>"
         "</Conversion></sourceUnit></sourceUnits></r>",
         [](const XmlNode<char>* n) { GetUnitConversionsResponse::CreateOne(n); }, ReadError::InvalidArgument},
        {"<r><unitConversionContexts><unitConversionContext><Conversions><Conversion sourceSymbol=\"a\" "
         "targetSymbol=\"b\"><Offset>1e999</Offset></Conversion></Conversions></unitConversionContext>"
         "</unitConversionContexts></r>",
         [](const XmlNode<char>* n) { GetUnitConversionsResponse::CreateOne(n); }, ReadError::OutOfRange},
        {"<r><unitConversionContexts><unitConversionContext><UnitConversionContext><absoluteUnits>maybe"
         "</absoluteUnits></UnitConversionContext></unitConversionContext></unitConversionContexts></r>",
         [](const XmlNode<char>* n) { GetUnitConversionsResponse::CreateOne(n); }, ReadError::Boolean},
    });
    EXPECT_FALSE(GetUnitConversionsResponse::CreateOne(nullptr));
    EXPECT_FALSE(UnitConversion::CreateOne(nullptr));
    // A default conversion is the identity: factor 1, offset 0.
    const UnitConversion::Conversion fresh;
    EXPECT_EQ(fresh.factor, 1.0);
    EXPECT_EQ(fresh.offset, 0.0);
}

// Checks that response assignment copies values but shares the pointed-to objects.
TEST(BrowseUnits, ResponseAssignmentCopiesResultsAndSharesOutcome)
{
    ParsedXml xml("<r><dbKey>A</dbKey><unitConversionContexts><unitConversionContext/></unitConversionContexts>"
                  "<sourceUnits><sourceUnit sourceSymbol=\"K\"><Conversion targetSymbol=\"degC\"><Offset>-273.15"
                  "</Offset></Conversion></sourceUnit></sourceUnits></r>");
    SmartPtr<GetUnitConversionsResponse> read = GetUnitConversionsResponse::CreateOne(xml.Root());
    // An outcome attached after reading. It is not part of the XML, so only the assignment can
    // carry it to the target.
    SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse("ok", 200));
    read->SetServiceLayerResponse(outcome);
    GetUnitConversionsResponse target;
    target = *read;
    EXPECT_EQ(target.GetDBKey(), "A");
    EXPECT_EQ(Conversions(target.AccessSourceUnits()), "K>degC*1+-273.15,");
    ASSERT_EQ(target.AccessConversions().size(), 1u);
    // The entry pointers compare equal, so the UnitConversion objects are shared, not cloned.
    EXPECT_TRUE(target.AccessConversions()[0] == read->AccessConversions()[0]);
    // The outcome pointer is shared, not rebuilt.
    EXPECT_TRUE(target.GetServiceLayerResponse() == outcome);

    ParsedXml units("<r><Databases><Database><dbKey>A</dbKey><Units><Unit symbol=\"K\" hasCurrency=\"0\"/></Units>"
                    "</Database></Databases></r>");
    GetUnitsResponse unitsTarget;
    // The response comes through a temporary SmartPtr that is gone after this statement. The map
    // is read afterwards, so it must live in unitsTarget itself.
    unitsTarget = *GetUnitsResponse::CreateOne(units.Root());
    EXPECT_EQ(unitsTarget.AccessUnits().at("A").at(0).symbol, "K");

    ParsedXml systems("<r><dbKey>B</dbKey><unitSystems><unitSystem>SI</unitSystem></unitSystems><currencies>"
                      "<currency><code>EUR</code><factor>1</factor></currency></currencies></r>");
    GetUnitSystemsResponse systemsTarget;
    systemsTarget = *GetUnitSystemsResponse::CreateOne(systems.Root());
    EXPECT_EQ(systemsTarget.GetDBKey(), "B");
    EXPECT_EQ(systemsTarget.AccessUnitSystems(), std::vector<std::string>{"SI"});
    ASSERT_EQ(systemsTarget.AccessCurrencies().size(), 1u);
    CurrencyDetail currency;
    // CurrencyDetail assignment carries code and factor into a default-constructed object whose
    // factor starts at 0.
    currency = *systemsTarget.AccessCurrencies()[0];
    EXPECT_EQ(currency.GetCode(), "EUR");
    EXPECT_EQ(currency.GetFactor(), 1.0);

    ParsedXml currencies("<r><currency><code>USD</code></currency></r>");
    GetCurrenciesResponse currenciesTarget;
    currenciesTarget = *GetCurrenciesResponse::CreateOne(currencies.Root());
    EXPECT_EQ(currenciesTarget.AccessCurrencies().size(), 1u);

    UnitConversion conversionTarget;
    // The source entry came from an empty unitConversionContext, so the assigned copy has a null
    // context and no conversions.
    conversionTarget = *target.AccessConversions()[0];
    EXPECT_FALSE(conversionTarget.GetUnitSystem());
    EXPECT_TRUE(conversionTarget.AccessConversions().empty());
}

}  // namespace
