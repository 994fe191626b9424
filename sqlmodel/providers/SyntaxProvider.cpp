/*
 * Dialect-neutral defaults for a syntax provider: identifier case rules and quoting, the
 * aggregate, comparison and union operator lists, name comparison, parsing entry points,
 * FROM-source construction and metadata forwarding. Dialects override the virtual getters, and the
 * other methods read them, so a dialect's answers flow through. Each parse entry builds a
 * TnvParseSetup from the dialect's scanner and parser classes. It hands that setup to RunParse
 * with a way-calc pass and a parse pass for one parser entry, and the variants differ only in
 * whether a failure message is given. The provider also keeps a subscriber list, told of property
 * changes and of its end, and a registry mapping node classes to extender classes.
 */
#include "sqlmodel/providers/SyntaxProvider.h"
#include "classlib/Assert.h"
#include "classlib/Exceptions.h"
#include "sqlmodel/providers/UnionOperatorIcons.h"
#include "sqlmodel/ModelMessages.h"
#include "sqlmodel/sql/SQLExpressions.h"
#include "sqlmodel/sql/SQLFromClause.h"
// The metadata model and the error it reports with.
#include "sqlmodel/metadata/MetadataFields.h"
#include "sqlmodel/providers/MetadataProvider.h"
#include "sqlmodel/QueryBuilderError.h"
#include "sqlmodel/sql/SQLSelectItems.h"
#include "sqlmodel/sql/SQLStatements.h"

#include <climits>

namespace nvqb {

NV_IMPLEMENT_COMPONENT_CLASS(TnvBaseSyntaxProvider, TComponent)

TnvBaseSyntaxProvider::TnvBaseSyntaxProvider(TComponent *owner) : TComponent(owner) {}

// When Free has already run BeforeDestruction, FSubscribers was cleared there, so this second
// TellSubscribersOfEnd tells no one.
TnvBaseSyntaxProvider::~TnvBaseSyntaxProvider()
{
    // Deleted without Free (delete, or a provider whose scope ends): the
    // subscribers and the components that asked for free notification hear
    // of the end here, while the provider's own part is still whole, not
    // from TComponent's destructor, when it no longer is.
    TellSubscribersOfEnd();
    TComponent::BeforeDestruction();
}

// Subscribers are told first, while the registry and the provider are still intact. Then the
// extender registrations are dropped, and only then does the base step run.
void TnvBaseSyntaxProvider::BeforeDestruction()
{
    TellSubscribersOfEnd();
    FExtenders.clear();
    TComponent::BeforeDestruction();
}

// Walks a copy from last to first. With subscribers A, B and C, C is told first. If C unsubscribes
// B while it is told, the contains check skips B. The final clear makes a second call, as from the
// destructor, a no-op.
void TnvBaseSyntaxProvider::TellSubscribersOfEnd()
{
    // A subscriber usually unsubscribes when it hears of the end; only those
    // still subscribed are told.
    const QList<InvSyntaxProviderNotifications *> subscribers = FSubscribers;
    for (qsizetype i = subscribers.size() - 1; i >= 0; --i)
        if (FSubscribers.contains(subscribers[i]))
            subscribers[i]->SyntaxProviderDestroying();
    FSubscribers.clear();
}

// ---------------------------------------------------------------------------
// Identifier rules

TnvIdentCaseSensitivity TnvBaseSyntaxProvider::GetIdentCaseSens() const { return icsSensitiveUpperCase; }

// The base keeps no setting: GetIdentCaseSens returns icsSensitiveUpperCase whatever is passed
// here.
void TnvBaseSyntaxProvider::SetIdentCaseSens(TnvIdentCaseSensitivity) {}

// QuoteText, ParseIdentifierQuoteIfNeedOrRaise and PlaceInTyped build quoted forms from this pair,
// so a dialect changes its quoting by overriding both.
QString TnvBaseSyntaxProvider::GetQuoteBegin() const { return QStringLiteral("\""); }

QString TnvBaseSyntaxProvider::GetQuoteEnd() const { return QStringLiteral("\""); }

QString TnvBaseSyntaxProvider::GetEmptySchemaName() const { return QString(); }

// True for both case-sensitive modes. False for icsNonSensitive or any other value.
bool TnvBaseSyntaxProvider::IsIdentifiersCaseSensitive() const
{
    TnvIdentCaseSensitivity sensitivity = GetIdentCaseSens();
    return sensitivity == icsSensitiveUpperCase || sensitivity == icsSensitiveLowerCase;
}

// Only the upper-case mode folds unquoted names up; icsSensitiveLowerCase folds them down, as
// IdentifierKey shows.
bool TnvBaseSyntaxProvider::IsNonQuotedIdentifiersToUpperCase() const
{
    return GetIdentCaseSens() == icsSensitiveUpperCase;
}

// ---------------------------------------------------------------------------
// Lists

void TnvBaseSyntaxProvider::GetStarAggregateNames(TSQLQualifiedNamesList *list) const
{
    // Each getter clears the list first, so AggregateNormalize can refill one list from all three
    // getters without entries from an earlier getter remaining.
    list->Clear();
    list->AddIdentifier(QStringLiteral("Count"), false);
}

// Empty in the base, so IsNameOfAggregate is false for every name unless a dialect adds names
// here.
void TnvBaseSyntaxProvider::Get1ParamAggregateNames(TSQLQualifiedNamesList *list) const { list->Clear(); }

void TnvBaseSyntaxProvider::GetPrefixed1ParamAggregateNames(TSQLQualifiedNamesList *list) const
{
    list->Clear();
    for (const char *name : {"Avg", "Count", "Max", "Min", "Sum"})
        list->AddIdentifier(QString::fromLatin1(name), false);
}

void TnvBaseSyntaxProvider::GetComparisonOperators(TWideStringList *list) const
{
    list->Clear();
    // Plain operator spellings, cleared first like the aggregate lists.
    for (const char *op : {"=", ">", ">=", "<", "<=", "<>"})
        list->Add(QString::fromLatin1(op));
}

void TnvBaseSyntaxProvider::GetUnionOperatorsList(TWideStringList *list) const
{
    list->Clear();
    // NormalizeUnionOperator returns these exact spellings for any case-insensitive match.
    list->Add(QStringLiteral("Union"));
    list->Add(QStringLiteral("Union All"));
}

// ---------------------------------------------------------------------------
// Comparisons

QString TnvBaseSyntaxProvider::IdentifierKey(const TastTokenIdentifier *identifier) const
{
    // The key that identifiers are compared by. With icsSensitiveUpperCase, an identifier that is
    // not case-sensitive with text "abc" gives "ABC", and a case-sensitive one keeps "abc".
    // icsNonSensitive upper-cases even case-sensitive identifiers.
    switch (GetIdentCaseSens()) {
    case icsNonSensitive:
        return identifier->Text().toUpper();
    case icsSensitiveUpperCase:
        return identifier->CaseSensitive() ? identifier->Text() : identifier->Text().toUpper();
    case icsSensitiveLowerCase:
        return identifier->CaseSensitive() ? identifier->Text() : identifier->Text().toLower();
    }
    // Reached only for a value outside the three handled cases; the text is kept as written.
    return identifier->Text();
}

namespace {
// How an identifier's text becomes its key: kept, upper-cased or lower-cased.
enum class KeyFold { Keep, Upper, Lower };

// The ordinal comparison of the two keys when both texts are ASCII, where
// folding maps one code unit to one, so no key needs to be built (metadata
// look-ups compare names by the million). False when a text is not ASCII.
bool CompareAsciiKeys(const QString &a, KeyFold foldA, const QString &b, KeyFold foldB, int &result)
{
    // Only ASCII letters change. The caller has already turned non-ASCII texts away, so this
    // matches toUpper and toLower on the code units that reach it.
    auto fold = [](char16_t c, KeyFold how) -> char16_t {
        if (how == KeyFold::Upper && c >= u'a' && c <= u'z')
            return char16_t(c - 32);
        if (how == KeyFold::Lower && c >= u'A' && c <= u'Z')
            return char16_t(c + 32);
        return c;
    };
    const qsizetype count = qMin(a.size(), b.size());
    const char16_t *x = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *y = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < count; ++i) {
        // Any non-ASCII unit hands the pair to the slower path, which builds full keys with
        // toUpper or toLower.
        if (x[i] >= 0x80 || y[i] >= 0x80)
            return false;
        const char16_t cx = fold(x[i], foldA);
        const char16_t cy = fold(y[i], foldB);
        // The first differing folded unit decides. "abc" against "ABD", both folded Upper, compare
        // 'C' with 'D' and give -1.
        if (cx != cy) {
            result = cx < cy ? -1 : 1;
            return true;
        }
    }
    // The tails are checked even when the shared part is equal. The fast path answers only for
    // fully ASCII texts, and every other pair goes through IdentifierKey, so both paths rank a
    // given pair alike.
    for (qsizetype i = count; i < a.size(); ++i)
        if (x[i] >= 0x80)
            return false;
    for (qsizetype i = count; i < b.size(); ++i)
        if (y[i] >= 0x80)
            return false;
    // With an equal shared part, the shorter text sorts first: "ab" against "abc" gives -1.
    result = a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    return true;
}
} // namespace

// Returns a sign in the manner of QString::compare on the two IdentifierKey results. foldOf
// repeats IdentifierKey's switch case by case, so the ASCII shortcut and the full-key fallback
// give the same answer.
int TnvBaseSyntaxProvider::CompareIdentifiers(const TastTokenIdentifier *a, const TastTokenIdentifier *b) const
{
    Assert(a != nullptr && b != nullptr, "nvAST", "Comparing a nil identifier");
    const TnvIdentCaseSensitivity sensitivity = GetIdentCaseSens();
    auto foldOf = [sensitivity](const TastTokenIdentifier *identifier) {
        switch (sensitivity) {
        case icsNonSensitive:
            return KeyFold::Upper;
        case icsSensitiveUpperCase:
            return identifier->CaseSensitive() ? KeyFold::Keep : KeyFold::Upper;
        case icsSensitiveLowerCase:
            return identifier->CaseSensitive() ? KeyFold::Keep : KeyFold::Lower;
        }
        return KeyFold::Keep;
    };
    int result = 0;
    if (CompareAsciiKeys(a->Text(), foldOf(a), b->Text(), foldOf(b), result))
        return result;
    // The fallback builds two new strings per call; only non-ASCII texts pay for it.
    return IdentifierKey(a).compare(IdentifierKey(b), Qt::CaseSensitive);
}

// Two identifiers follow the dialect's case rules. Any other pair, including an identifier against
// a non-identifier token, compares by exact text.
int TnvBaseSyntaxProvider::CompareTokens(const TastToken *a, const TastToken *b) const
{
    Assert(a != nullptr && b != nullptr, "nvAST", "Comparing a nil token");
    const auto *idA = As<TastTokenIdentifier>(a);
    const auto *idB = As<TastTokenIdentifier>(b);
    if (idA && idB)
        return CompareIdentifiers(idA, idB);
    return a->Text().compare(b->Text(), Qt::CaseSensitive);
}

// Names with fewer parts sort first: any one-part name precedes any two-part name. Equal counts
// compare part by part, from the highest index down, and the first difference decides.
int TnvBaseSyntaxProvider::CompareQualifiedNames(const TSQLQualifiedName *a, const TSQLQualifiedName *b) const
{
    Assert(a != nullptr && b != nullptr, "nvAST", "Comparing a nil name");
    if (a->GetCount() != b->GetCount())
        return a->GetCount() < b->GetCount() ? -1 : 1;
    // From the outermost prefix to the object's own name.
    for (qsizetype i = a->GetCount() - 1; i >= 0; --i) {
        const TastToken *partA = a->GetItems(i);
        const TastToken *partB = b->GetItems(i);
        // A missing part sorts before a present one. Two missing parts at the same index count as
        // equal, and the loop goes on.
        if (!partA || !partB) {
            if (partA != partB)
                return partA ? 1 : -1;
            continue;
        }
        if (int result = CompareTokens(partA, partB))
            return result;
    }
    return 0;
}

// Parts are paired from the highest index down. With a 2-part object and a 3-part column, column
// part 2 meets object part 1 and column part 1 meets object part 0; column part 0 is the column's
// own.
bool TnvBaseSyntaxProvider::IsColumnOfDBObject(const TSQLQualifiedName *column, const TSQLQualifiedName *object) const
{
    if (!column || !object)
        return false;
    qsizetype columnParts = column->GetCount();
    qsizetype objectParts = object->GetCount();
    // The column's name is the object's name followed by the column's own
    // part, so it needs at least one part more than the object's.
    if (columnParts < 2 || columnParts <= objectParts)
        return false;
    for (qsizetype k = 0; k < objectParts; ++k) {
        const TastToken *columnPart = column->GetItems(columnParts - 1 - k);
        const TastToken *objectPart = object->GetItems(objectParts - 1 - k);
        // A missing part on either side means no match, rather than the ordering
        // CompareQualifiedNames gives it.
        if (!columnPart || !objectPart || CompareTokens(columnPart, objectPart) != 0)
            return false;
    }
    return true;
}

// The same pointer is equal without any comparison.
bool TnvBaseSyntaxProvider::IsIdentifiersEqual(const TastTokenIdentifier *a, const TastTokenIdentifier *b) const
{
    return a == b || CompareIdentifiers(a, b) == 0;
}

// Two null names are equal through the pointer check. One null name equals a name that
// IsQualifiedNameEmpty finds empty.
bool TnvBaseSyntaxProvider::IsQualifiedNamesEqual(const TSQLQualifiedName *a, const TSQLQualifiedName *b) const
{
    if (a == b)
        return true;
    if (!a || !b)
        return IsQualifiedNameEmpty(a) && IsQualifiedNameEmpty(b);
    if (a->GetCount() != b->GetCount())
        return false;
    return CompareQualifiedNames(a, b) == 0;
}

// ---------------------------------------------------------------------------
// Aggregates and union operators

void TnvBaseSyntaxProvider::AggregateNormalize(TSQLQualifiedName *name) const
{
    // Lists are searched in a fixed order: star, then one-parameter, then prefixed. The first list
    // that finds the name overwrites it with that entry, so "Count" takes the star list's spelling
    // before the prefixed list is tried. A name found in no list is left unchanged.
    if (!name)
        return;
    // The list's constructor takes a non-const provider, while this method is const.
    TSQLQualifiedNamesList list(const_cast<TnvBaseSyntaxProvider *>(this));
    for (auto fill : {&TnvBaseSyntaxProvider::GetStarAggregateNames, &TnvBaseSyntaxProvider::Get1ParamAggregateNames,
                      &TnvBaseSyntaxProvider::GetPrefixed1ParamAggregateNames}) {
        (this->*fill)(&list);
        qsizetype index = list.FindByName(name);
        if (index >= 0) {
            name->Clear();
            name->Assign(list.GetItems(index));
            return;
        }
    }
}

// A fresh list is filled on every call; nothing is cached between calls.
bool TnvBaseSyntaxProvider::IsInAggregateList(void (TnvBaseSyntaxProvider::*fill)(TSQLQualifiedNamesList *) const,
                                              const TSQLQualifiedName *name) const
{
    if (!name)
        return false;
    TSQLQualifiedNamesList list(const_cast<TnvBaseSyntaxProvider *>(this));
    (this->*fill)(&list);
    return list.FindByName(name) >= 0;
}

bool TnvBaseSyntaxProvider::IsNameOfStarAggregate(const TSQLQualifiedName *name) const
{
    return IsInAggregateList(&TnvBaseSyntaxProvider::GetStarAggregateNames, name);
}

bool TnvBaseSyntaxProvider::IsNameOfAggregate(const TSQLQualifiedName *name) const
{
    return IsInAggregateList(&TnvBaseSyntaxProvider::Get1ParamAggregateNames, name);
}

bool TnvBaseSyntaxProvider::IsNameOfPrefixedAggregate(const TSQLQualifiedName *name) const
{
    return IsInAggregateList(&TnvBaseSyntaxProvider::GetPrefixed1ParamAggregateNames, name);
}

// Case-insensitive but otherwise exact: "union all" gives "Union All", while "union  all" with two
// blanks matches nothing and comes back unchanged.
QString TnvBaseSyntaxProvider::NormalizeUnionOperator(const QString &text) const
{
    TWideStringList list;
    GetUnionOperatorsList(&list);
    QString lowered = text.toLower();
    for (qsizetype i = 0; i < list.Count(); ++i)
        if (list[i].toLower() == lowered)
            return list[i];
    return text;
}

// Matches a fixed set of names upper-cased, independent of GetUnionOperatorsList. EXCEPT and MINUS
// share one icon; any other text, including one with extra blanks, gives nullptr.
const QImage *TnvBaseSyntaxProvider::GetUnionOperatorIcon(const QString &text)
{
    QString op = text.toUpper();
    if (op == u"UNION")
        return UnionOperatorIcon(uoiUnion);
    if (op == u"UNION ALL")
        return UnionOperatorIcon(uoiUnionAll);
    if (op == u"EXCEPT" || op == u"MINUS")
        return UnionOperatorIcon(uoiExcept);
    if (op == u"EXCEPT ALL")
        return UnionOperatorIcon(uoiExceptAll);
    if (op == u"INTERSECT")
        return UnionOperatorIcon(uoiIntersect);
    if (op == u"INTERSECT ALL")
        return UnionOperatorIcon(uoiIntersectAll);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Capabilities and metadata

void TnvBaseSyntaxProvider::ConnectionChanged(TnvBaseMetadataProvider *) {}

TClass TnvBaseSyntaxProvider::GetEditPropsFormClass(TObject *) const { return nullptr; }

// By default the server's name is the provider's class name.
QString TnvBaseSyntaxProvider::ServerName() const { return ClassName(); }

TnvSyntaxSupportConectedServer TnvBaseSyntaxProvider::IsSupportConectedServer(TnvBaseMetadataProvider *) const
{
    return scsMaybeSupport;
}

// An empty result, for an empty or unparsable name, is what IsTableExists reads as "does not
// exist".
QString TnvBaseSyntaxProvider::TableExistsSQL(const QString &objectName) const
{
    TOwned<TSQLQualifiedName> name = ParseQualifiedName(objectName);
    if (IsQualifiedNameEmpty(name.get()))
        return QString();
    return QStringLiteral("select count(*) from ") + name->SimpleSQL(icAll, opsSkipNone, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Parsing

TnvScannerClass TnvBaseSyntaxProvider::GetScannerClass() const { return nullptr; }

TnvParserClass TnvBaseSyntaxProvider::GetParserClass() const { return nullptr; }

void TnvBaseSyntaxProvider::SetScannerParams(TnvBaseScanner *) const {}

void TnvBaseSyntaxProvider::SetParserParams(TnvBaseParser *) const {}

// The hooks capture this, so a setup must not outlive the provider. They call the virtual
// SetScannerParams and SetParserParams, so a dialect's overrides apply at parse time.
TnvParseSetup TnvBaseSyntaxProvider::ParseSetup(std::optional<QString> failureMessage) const
{
    TnvParseSetup setup;
    setup.ScannerClass = GetScannerClass();
    setup.ParserClass = GetParserClass();
    setup.Provider = const_cast<TnvBaseSyntaxProvider *>(this);
    setup.SetScannerParams = [this](TnvBaseScanner &scanner) { SetScannerParams(&scanner); };
    setup.SetParserParams = [this](TnvBaseParser &parser) { SetParserParams(&parser); };
    setup.FailureMessage = std::move(failureMessage);
    return setup;
}

// The pass pair of one parser entry, for the driver.
#define NVQB_PARSE_PAIR(Entry)                                                                      \
    [](TnvBaseParser &p, TnvWayPointsList &list) { p.Entry##WayCalc(list); },                     \
        [](TnvBaseParser &p) { return p.Entry(); }

TOwned<TSQLSelectStatement> TnvBaseSyntaxProvider::ParseSelect(const QString &text) const
{
    return RunParse(ParseSetup(nvQBMessage(nvQBBadSelectStatement)), text, NVQB_PARSE_PAIR(ParseSelect));
}

TOwned<TSQLFromSource> TnvBaseSyntaxProvider::ParseDatasource(const QString &text) const
{
    return RunParse(ParseSetup(nvQBMessage(nvQBBadFromObjectExpression)), text, NVQB_PARSE_PAIR(ParseFromSource));
}

// The string list argument is not used by the base parse.
TOwned<TSQLExpressionItem> TnvBaseSyntaxProvider::ParseExpression(const QString &text, const TWideStringList *) const
{
    return RunParse(ParseSetup(QStringLiteral("Bad expression")), text, NVQB_PARSE_PAIR(ParseExpression));
}

// Same parse as ParseLogicalExpressionOrRaise except that no failure message is passed.
TOwned<TSQLExpressionItem> TnvBaseSyntaxProvider::ParseLogicalExpression(const QString &text, bool logicalOption) const
{
    return RunLogicalParse(text, logicalOption, std::nullopt);
}

TOwned<TSQLExpressionItem> TnvBaseSyntaxProvider::ParseLogicalExpressionOrRaise(const QString &text,
                                                                               bool logicalOption) const
{
    return RunLogicalParse(text, logicalOption, QStringLiteral("Bad expression"));
}

// The replaced parser hook still runs the dialect's SetParserParams first, so the logical option
// is set after, and over, anything the dialect set.
TOwned<TSQLExpressionItem> TnvBaseSyntaxProvider::RunLogicalParse(const QString &text, bool logicalOption,
                                                                  std::optional<QString> failureMessage) const
{
    TnvParseSetup setup = ParseSetup(std::move(failureMessage));
    setup.SetParserParams = [this, logicalOption](TnvBaseParser &parser) {
        SetParserParams(&parser);
        parser.SetLogicalOption(logicalOption);
    };
    return RunParse(setup, text, NVQB_PARSE_PAIR(ParseLogicalExpression));
}

TOwned<TSQLSelectItem> TnvBaseSyntaxProvider::ParseSelectItem(const QString &text) const
{
    // No failure message here; ParseSelectItemOrRaise below differs only in passing one.
    return RunParse(ParseSetup(), text, NVQB_PARSE_PAIR(ParseSelectItem));
}

TOwned<TSQLSelectItem> TnvBaseSyntaxProvider::ParseSelectItemOrRaise(const QString &text) const
{
    return RunParse(ParseSetup(QStringLiteral("Bad expression")), text, NVQB_PARSE_PAIR(ParseSelectItem));
}

TOwned<TSQLDatabaseObject> TnvBaseSyntaxProvider::ParseObjectName(const QString &text) const
{
    return RunParse(ParseSetup(), text, NVQB_PARSE_PAIR(ParseObjectName));
}

// An empty text gives null without starting a parse; otherwise the object name's parse serves as
// the qualified name.
TOwned<TSQLQualifiedName> TnvBaseSyntaxProvider::ParseQualifiedName(const QString &text) const
{
    if (text.isEmpty())
        return nullptr;
    return ParseObjectName(text);
}

// A text that fails as written is tried once more as one quoted name, so "my table" can become a
// single quoted identifier.
TOwned<TSQLDatabaseObject> TnvBaseSyntaxProvider::ParseObjectNameQuoteIfNeed(const QString &text) const
{
    TOwned<TSQLDatabaseObject> result = ParseObjectName(text);
    if (!result)
        result = ParseObjectName(QuoteText(text));
    return result;
}

TOwned<TastTokenIdentifier> TnvBaseSyntaxProvider::ParseIdentifier(const QString &text) const
{
    if (text.isEmpty())
        return nullptr;
    return RunParse(ParseSetup(), text, NVQB_PARSE_PAIR(ParseIdentifier));
}


// The scanner hook is replaced, not chained, so the dialect's own SetScannerParams is not applied
// for this check. Only the identifier entry's way-calc pass is used; the parse pass builds nothing
// and yields true.
bool TnvBaseSyntaxProvider::IsValidIdent(const QString &text) const
{
    if (text.isEmpty())
        return false;
    // Exactly the text: blanks and comments are characters like any other
    // here, so a name with a blank around it is not a bare identifier.
    TnvParseSetup setup;
    setup.ScannerClass = GetScannerClass();
    setup.ParserClass = GetParserClass();
    setup.Provider = const_cast<TnvBaseSyntaxProvider *>(this);
    setup.SetScannerParams = [](TnvBaseScanner &scanner) {
        scanner.SetCommentsEnabled(false);
        scanner.SetSkipIgnored(false);
    };
    return RunParse(
        setup, text, [](TnvBaseParser &p, TnvWayPointsList &list) { p.ParseIdentifierWayCalc(list); },
        [](TnvBaseParser &) { return true; });
}

// Doubles each closing quote inside, then wraps: with double quotes, a"b becomes "a""b". An empty
// closing quote doubles nothing.
QString TnvBaseSyntaxProvider::QuoteText(const QString &text) const
{
    QString quoteEnd = GetQuoteEnd();
    QString inner = text;
    if (!quoteEnd.isEmpty())
        inner.replace(quoteEnd, quoteEnd + quoteEnd);
    return GetQuoteBegin() + inner + quoteEnd;
}

// The unquoted parse is tried first, so a valid bare identifier keeps its own form and case
// behaviour.
TOwned<TastTokenIdentifier> TnvBaseSyntaxProvider::ParseIdentifierQuoteIfNeed(const QString &text) const
{
    if (text.isEmpty())
        return nullptr;
    TOwned<TastTokenIdentifier> result = ParseIdentifier(text);
    if (!result)
        result = ParseIdentifier(QuoteText(text));
    return result;
}

namespace {
// The place in `typed` of the character that the parse of its quoted form
// (`quoteBegin` before it, each `quoteEnd` in it doubled) stopped at: the
// quotes were not typed, so the error must not count them.
TnvToken PlaceInTyped(const EnvSQLError &error, const QString &typed, const QString &quoteBegin,
                      const QString &quoteEnd)
{
    // Walks the typed text while counting the matching offset in the quoted form, which starts
    // after quoteBegin. For typed a"b the quoted form is "a""b"; an error at quoted offset 4 (the
    // b) maps back to position 2. The walk stops at the end of the typed text, so an error on the
    // closing quote maps to typed.size().
    qsizetype position = 0;
    for (qsizetype quoted = quoteBegin.size(); position < typed.size() && quoted < error.TokenOffset();) {
        if (!quoteEnd.isEmpty() && QStringView(typed).sliced(position).startsWith(quoteEnd)) {
            position += quoteEnd.size();
            quoted += 2 * quoteEnd.size();
        } else {
            ++position;
            ++quoted;
        }
    }
    TnvToken whole;
    whole.Line = 1;
    whole.Column = 1;
    whole.Text = typed;
    TnvToken place = TnvBaseScanner::PlaceIn(whole, position);
    // Only the place is recomputed; the token text is the one the quoted parse reported.
    place.Text = error.TokenText();
    return place;
}
} // namespace

// Both quiet parses run first. Only when both fail is the quoted form parsed again with a message,
// to obtain an error place, which is then mapped back to the typed text.
TOwned<TastTokenIdentifier> TnvBaseSyntaxProvider::ParseIdentifierQuoteIfNeedOrRaise(const QString &text) const
{
    if (TOwned<TastTokenIdentifier> identifier = ParseIdentifierQuoteIfNeed(text))
        return identifier;
    const QString message = nvQBMessage(nvQBBadObjectName);
    if (!text.isEmpty()) {
        try {
            // The result is discarded: the parse runs only for the exception it throws.
            RunParse(ParseSetup(message), QuoteText(text), NVQB_PARSE_PAIR(ParseIdentifier));
        } catch (const EnvSQLError &error) {
            throw EnvSQLError(message, PlaceInTyped(error, text, GetQuoteBegin(), GetQuoteEnd()));
        }
    }
    // Nothing to point at: an empty text, or a dialect that parses nothing.
    throw EnvQueryBuilderError(message);
}

TOwned<TSQLQualifiedName> TnvBaseSyntaxProvider::ParseQualifiedNameQuoteIfNeed(const QString &text) const
{
    if (text.isEmpty())
        return nullptr;
    TOwned<TSQLQualifiedName> result = ParseQualifiedName(text);
    if (!result)
        result = ParseQualifiedName(QuoteText(text));
    return result;
}

// ---------------------------------------------------------------------------
// Extenders

void TnvBaseSyntaxProvider::RegisterExtender(TClass nodeClass, TastNodeClass extenderClass)
{
    // Only one extender may be registered per exact node class, and a second registration throws.
    // A subclass of a registered class can still get its own, since the check here does not use
    // inheritance.
    Assert(nodeClass != nullptr && extenderClass != nullptr, "nvAST", "RegisterExtender of nil");
    Assert(extenderClass->InheritsFrom(TastExtender::StaticClassType()), "nvAST",
           "Extender class is not a TastExtender");
    if (FindExtenderClass(nodeClass, false))
        throw Exception(QStringLiteral("Extender for \"") + nodeClass->ClassName() +
                        QStringLiteral("\" already registered!"));
    FExtenders.append(TastClassToExtenderEntry{nodeClass, extenderClass});
}

// Stops at the first duplicate, which throws; classes registered before it stay registered.
void TnvBaseSyntaxProvider::RegisterExtender(std::initializer_list<TClass> nodeClasses, TastNodeClass extenderClass)
{
    for (TClass nodeClass : nodeClasses)
        RegisterExtender(nodeClass, extenderClass);
}

// An exact entry wins at once. Otherwise the nearest registered ancestor wins: for C derived from
// B derived from A, with entries for A and B, B at distance 1 beats A at distance 2. Without
// inheritance, or with no ancestor registered, the result is nullptr.
TastNodeClass TnvBaseSyntaxProvider::FindExtenderClass(TClass nodeClass, bool useInheritance) const
{
    TastNodeClass best = nullptr;
    int bestDistance = INT_MAX;
    for (const TastClassToExtenderEntry &entry : FExtenders) {
        if (entry.NodeClass == nodeClass)
            return entry.ExtenderClass;
        if (!useInheritance)
            continue;
        int distance = 0;
        for (TClass cls = nodeClass; cls; cls = cls->Parent, ++distance) {
            if (cls == entry.NodeClass) {
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = entry.ExtenderClass;
                }
                break;
            }
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// Subscribers

void TnvBaseSyntaxProvider::SubscribeForNotifications(InvSyntaxProviderNotifications *subscriber)
{
    // There is no duplicate check: a subscriber added twice is told twice, and one unsubscribe
    // removes only one entry.
    Assert(subscriber != nullptr, "nvAST", "Subscribing nil");
    FSubscribers.append(subscriber);
}

void TnvBaseSyntaxProvider::UnsubscribeFromNotifications(InvSyntaxProviderNotifications *subscriber)
{
    FSubscribers.removeOne(subscriber);
}

// Subscribers are told in subscription order, from a copy, and only while each is still
// subscribed.
void TnvBaseSyntaxProvider::SendNotifications()
{
    // A subscriber may unsubscribe itself or another one while it is told.
    const QList<InvSyntaxProviderNotifications *> subscribers = FSubscribers;
    for (InvSyntaxProviderNotifications *subscriber : subscribers)
        if (FSubscribers.contains(subscriber))
            subscriber->SyntaxProviderPropsChanged(this);
}

// ---------------------------------------------------------------------------
// FROM sources made from object names

namespace {
// Ownership of the name and alias moves into the new source.
TOwned<TSQLFromObject> MakeFromObject(TnvBaseSyntaxProvider *provider, TOwned<TSQLDatabaseObject> name,
                                      TOwned<TastTokenIdentifier> alias)
{
    TOwned<TSQLFromObject> source = Create<TSQLFromObject>(provider);
    // The back link is set while name still holds the node; after the move below it is null.
    name->SetDatasource(source.get());
    source->ObjectName.reset(std::move(name));
    if (alias) {
        TOwned<TSQLAliasObjectAlias> aliasNode = Create<TSQLAliasObjectAlias>(provider);
        aliasNode->Identifier.reset(std::move(alias));
        source->Alias.reset(std::move(aliasNode));
    }
    source->SetSyntaxProvider(provider);
    return source;
}
} // namespace

// A bad object name throws here. An empty alias means no alias, while a bad non-empty alias throws
// from ParseIdentifierQuoteIfNeedOrRaise.
TOwned<TSQLFromObject> TnvBaseSyntaxProvider::CreateSQLFromObject(const QString &objectName, const QString &alias)
{
    TOwned<TSQLDatabaseObject> name = ParseDatabaseObjectName(this, objectName);
    if (!name)
        throw EnvQueryBuilderError(nvQBMessage(nvQBBadObjectName));
    TOwned<TastTokenIdentifier> aliasId;
    if (!alias.isEmpty())
        aliasId = ParseIdentifierQuoteIfNeedOrRaise(alias);
    return MakeFromObject(this, std::move(name), std::move(aliasId));
}

// The caller's nodes are not taken: the name is copied by Assign and the alias is cloned.
TOwned<TSQLFromObject> TnvBaseSyntaxProvider::CreateSQLFromObject(const TSQLQualifiedName *name,
                                                                  const TastTokenIdentifier *alias)
{
    Assert(name != nullptr, "nvAST", "CreateSQLFromObject without a name");
    TOwned<TSQLDatabaseObject> object = Create<TSQLDatabaseObject>(this);
    object->Assign(name);
    return MakeFromObject(this, std::move(object), alias ? alias->Clone() : nullptr);
}

// ---------------------------------------------------------------------------
// Metadata

qsizetype TnvBaseSyntaxProvider::FindFieldInFieldsList(const TSQLQualifiedName *column,
                                                       const TnvMetadataFieldsList *fields) const
{
    // A linear search that returns the first field whose name equals the column under the
    // dialect's rules, or -1.
    for (qsizetype i = 0; i < fields->Count(); ++i)
        if (IsQualifiedNamesEqual(fields->Items(i)->Name(), column))
            return i;
    return -1;
}

// The metadata calls pass this provider along, so the metadata side uses this dialect's rules.
void TnvBaseSyntaxProvider::GetDatabasesList(TnvBaseMetadataProvider *metadataProvider, TSQLQualifiedNamesList *list)
{
    Assert(metadataProvider != nullptr, "nvAST", "GetDatabasesList without a metadata provider");
    metadataProvider->GetDatabasesList(this, list);
}

void TnvBaseSyntaxProvider::LoadMetadataObjects(TnvBaseMetadataProvider *metadataProvider, TnvMetadataFilter *filter,
                                                TnvMetadataContainer *container, const TSQLQualifiedName *database)
{
    Assert(metadataProvider != nullptr, "nvAST", "LoadMetadataObjects without a metadata provider");
    metadataProvider->LoadMetadataObjects(this, filter, container, database);
}

void TnvBaseSyntaxProvider::LoadMetadataRelations(TnvBaseMetadataProvider *metadataProvider,
                                                  TnvMetadataFilter *filter, TnvMetadataContainer *container,
                                                  const TSQLQualifiedName *database)
{
    Assert(metadataProvider != nullptr, "nvAST", "LoadMetadataRelations without a metadata provider");
    metadataProvider->LoadMetadataRelations(this, filter, container, database);
}

// The capability check comes first, so a server without database support throws even when no
// metadata provider is given.
TOwned<TSQLQualifiedName> TnvBaseSyntaxProvider::GetDefaultDatabaseName(TnvBaseMetadataProvider *metadataProvider)
{
    if (!IsSupportDatabases())
        throw Exception(QStringLiteral("The server doesn't support queries with objects from different databases."));
    Assert(metadataProvider != nullptr, "nvAST", "GetDefaultDatabaseName without a metadata provider");
    return metadataProvider->GetDefaultDatabaseName(this);
}

void TnvBaseSyntaxProvider::GetDefaultSchemaNames(TnvBaseMetadataProvider *metadataProvider,
                                                  TSQLIdentifiersCollection *names)
{
    if (!IsSupportSchemas())
        throw Exception(QStringLiteral("The server doesn't support schemas."));
    Assert(metadataProvider != nullptr, "nvAST", "GetDefaultSchemaNames without a metadata provider");
    metadataProvider->GetDefaultSchemaNames(this, names);
}

// The dataset is never read: reaching the end of ExecSQL without an exception counts as the table
// existing.
bool TnvBaseSyntaxProvider::IsTableExists(const QString &name, TnvBaseMetadataProvider *metadataProvider) const
{
    // Whatever goes wrong (no provider, a name that does not parse, a failing
    // query) means the table cannot be used.
    try {
        if (!metadataProvider || !metadataProvider->GetCanExecSQL())
            return false;
        const QString sql = TableExistsSQL(name);
        if (sql.isEmpty())
            return false;
        TOwned<TDataSet> dataset = metadataProvider->ExecSQL(sql, true);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace nvqb
