/*
 * Runs the first-pass bookkeeping of the parser and hands the second pass the winning path.
 * Look-ahead tests filter live paths by the kind of the token after each path's last one. Way
 * points are stepped through the shared cache, and paths ending at the same token are merged. A
 * rule's stretches are memoized per rule and token, and nesting depth is guarded. FKinds,
 * FFarthestToken and the memo tables are filled during a first pass and freed by ClearMemo, so
 * FillKinds must run again before the next first pass. UnrollWay then flattens the chosen path
 * into a byte or int array read in order by GetWayNode.
 */
#include "sqlmodel/parse/Parser.h"
#include "classlib/Assert.h"
#include "sqlmodel/ast/AstTokens.h"
#include "sqlmodel/sql/QualifiedName.h"
#include "sqlmodel/sql/SQLExpressions.h"
#include "sqlmodel/sql/SQLFromClause.h"
#include "sqlmodel/sql/SQLSelectItems.h"
#include "sqlmodel/sql/SQLStatements.h"
#include "sqlmodel/parse/SQLError.h"

#include <algorithm>

namespace nvqb {

NV_IMPLEMENT_CLASS(TnvBaseParser, TObject)

TnvBaseParser::TnvBaseParser(TnvBaseScanner *scanner, TnvBaseSyntaxProvider *syntaxProvider)
    : FScanner(scanner), FSyntaxProvider(syntaxProvider)
{
    // The scanner must already hold its tokens here; if it does not, FKinds stays empty until
    // CalcWay refills it.
    FillKinds();
}

void TnvBaseParser::FillKinds()
{
    // Only the kinds are copied, so the first pass's look-ahead reads one int per token through
    // KindAt.
    const std::vector<TnvToken> &tokens = FScanner->Tokens();
    FKinds.resize(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i)
        FKinds[i] = tokens[i].Kind;
}

TnvBaseParser::~TnvBaseParser() = default;

// An entry a dialect lacks drops every path, so its text never parses.
void TnvBaseParser::ParseSelectWayCalc(TnvWayPointsList &list) { list.Clear(); }
TOwned<TSQLSelectStatement> TnvBaseParser::ParseSelect() { return nullptr; }
void TnvBaseParser::ParseObjectNameWayCalc(TnvWayPointsList &list) { list.Clear(); }
TOwned<TSQLDatabaseObject> TnvBaseParser::ParseObjectName() { return nullptr; }
void TnvBaseParser::ParseExpressionWayCalc(TnvWayPointsList &list) { list.Clear(); }
TOwned<TSQLExpressionItem> TnvBaseParser::ParseExpression() { return nullptr; }
void TnvBaseParser::ParseSelectItemWayCalc(TnvWayPointsList &list) { list.Clear(); }
TOwned<TSQLSelectItem> TnvBaseParser::ParseSelectItem() { return nullptr; }
void TnvBaseParser::ParseLogicalExpressionWayCalc(TnvWayPointsList &list) { list.Clear(); }
TOwned<TSQLExpressionItem> TnvBaseParser::ParseLogicalExpression() { return nullptr; }
void TnvBaseParser::ParseFromSourceWayCalc(TnvWayPointsList &list) { list.Clear(); }
TOwned<TSQLFromSource> TnvBaseParser::ParseFromSource() { return nullptr; }
void TnvBaseParser::ParseIdentifierWayCalc(TnvWayPointsList &list) { list.Clear(); }
TOwned<TastTokenIdentifier> TnvBaseParser::ParseIdentifier() { return nullptr; }

// Looks one token past each path's last one; past the end KindAt gives 0, the kind the scanner's
// final token carries. An empty list returns false without filtering.
bool TnvBaseParser::CheckLAToken(TnvWayPointsList &list, int kind)
{
    if (list.IsEmpty())
        return false;
    list.Filter([&](TnvWayPoint *w) { return KindAt(w->TokenIndex() + 1) == kind; });
    return !list.IsEmpty();
}

bool TnvBaseParser::CheckLAToken(TnvWayPointsList &list, const TnvTokenSet &kinds)
{
    if (list.IsEmpty())
        return false;
    list.Filter([&](TnvWayPoint *w) { return kinds.Contains(KindAt(w->TokenIndex() + 1)); });
    return !list.IsEmpty();
}

bool TnvBaseParser::CheckLAToken(TnvWayPointsList &list, std::initializer_list<int> kinds)
{
    if (list.IsEmpty())
        return false;
    list.Filter([&](TnvWayPoint *w) { return IsIntInArray(KindAt(w->TokenIndex() + 1), kinds); });
    return !list.IsEmpty();
}

// The opposite test: keeps the paths whose next token is not `kind`.
bool TnvBaseParser::CheckLANotToken(TnvWayPointsList &list, int kind)
{
    if (list.IsEmpty())
        return false;
    list.Filter([&](TnvWayPoint *w) { return KindAt(w->TokenIndex() + 1) != kind; });
    return !list.IsEmpty();
}

bool TnvBaseParser::CheckLANotToken(TnvWayPointsList &list, const TnvTokenSet &kinds)
{
    if (list.IsEmpty())
        return false;
    list.Filter([&](TnvWayPoint *w) { return !kinds.Contains(KindAt(w->TokenIndex() + 1)); });
    return !list.IsEmpty();
}

bool TnvBaseParser::CheckLANotToken(TnvWayPointsList &list, std::initializer_list<int> kinds)
{
    if (list.IsEmpty())
        return false;
    list.Filter([&](TnvWayPoint *w) { return !IsIntInArray(KindAt(w->TokenIndex() + 1), kinds); });
    return !list.IsEmpty();
}

// Compares the next token's text, as UTF-8, against `strings`, keeping paths whose text is absent.
// Unlike the kind tests it filters an empty list too.
bool TnvBaseParser::CheckLANotIn(TnvWayPointsList &list, const TStringList &strings)
{
    list.Filter([&](TnvWayPoint *w) {
        return strings.IndexOf(FScanner->GetToken(w->TokenIndex() + 1)->Text.toUtf8()) < 0;
    });
    return !list.IsEmpty();
}

bool TnvBaseParser::IsIntInArray(int value, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), value) != kinds.end();
}

// Example: a list of paths ending at A and B with data 4 becomes children A→4 and B→4 in the same
// slots.
void TnvBaseParser::AddWayNode(TnvWayPointsList &list, int data)
{
    // Each child takes over the list's reference; the old way point lives on
    // through the child's reference to its parent.
    TnvQBWayPointsCache &cache = WayPointCache();
    for (TnvWayPoint *&w : list.Raw()) {
        TnvWayPoint *child = cache.Get(w, data);
        child->_AddRef();
        w->_Release();
        w = child;
    }
}

// `source` is left as it was; `target` gains one stepped way point per source path, in source
// order.
void TnvBaseParser::ListAddWithWayNode(TnvWayPointsList &target, const TnvWayPointsList &source, int data)
{
    TnvQBWayPointsCache &cache = WayPointCache();
    const int n = source.Count();
    for (int i = 0; i < n; ++i)
        target.Add(cache.Get(source[i], data));
}

void TnvBaseParser::CollectPath(TnvWayPoint *wayPoint, std::vector<TnvWayPoint *> &backwards)
{
    ForEachOnPath(wayPoint, [&](TnvWayPoint *w) { backwards.push_back(w); });
}

// The path is visited from its end back to the root, so both arrays are reversed afterwards.
// Example: backwards data 3, 200, 7 gives bytes {3}, then 200 switches to wide with {3,200}, then
// {3,200,7}, reversed to {7,200,3}.
void TnvBaseParser::UnrollWay(TnvWayPoint *wayPoint)
{
    FWayData8.clear();
    FWayData32.clear();
    FWayWide = false;
    // A few way points a token; room beyond what the path needs is never touched.
    FWayData8.reserve(FKinds.size() * 4 + 16);
    ForEachOnPath(wayPoint, [&](TnvWayPoint *w) {
        const int data = w->GetData();
        if (!FWayWide && data >= -128 && data <= 127) {
            FWayData8.push_back(qint8(data));
            return;
        }
        if (!FWayWide) {
            FWayWide = true;
            FWayData32.assign(FWayData8.begin(), FWayData8.end());
            // Swapping with an empty vector frees the byte buffer, since only FWayData32 is read
            // once wide.
            std::vector<qint8>().swap(FWayData8);
        }
        FWayData32.push_back(data);
    });
    std::reverse(FWayData8.begin(), FWayData8.end());
    std::reverse(FWayData32.begin(), FWayData32.end());
    // At -1, the first GetWayNode reads choice 0.
    FWayNodeIndex = -1;
    FCurToken = nullptr;
    FCurTokenIndex = -1;
    FFarthestToken = -1;
}

// Choices are joined without separators: 1 then 12 gives "112".
QString TnvBaseParser::WayStr() const
{
    QString result;
    for (int i = 0; i < WayCount(); ++i)
        result += QString::number(WayData(i));
    return result;
}

// Advances before reading, so the first call, from -1, returns token 0.
const TnvToken *TnvBaseParser::Get()
{
    ++FCurTokenIndex;
    FCurToken = FScanner->GetToken(FCurTokenIndex);
    return FCurToken;
}

// Collected end first, so it is read in reverse to print root first.
QString TnvBaseParser::UnrollWayStr(const TnvWayPoint *wayPoint)
{
    std::vector<TnvWayPoint *> path;
    CollectPath(const_cast<TnvWayPoint *>(wayPoint), path);
    QString result;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        result += QString::number((*it)->GetData());
    return result;
}

// Keeps the first path for each token index and releases the rest, preserving order. Two paths are
// compared directly, up to 16 by a quadratic scan, and more through a stamp table.
void TnvBaseParser::DropRepeatedPathsOf(TnvWayPointsList &list)
{
    std::vector<TnvWayPoint *> &items = list.Raw();
    const size_t n = items.size();
    if (n < 2)
        return;
    if (n == 2) {
        if (items[0]->TokenIndex() == items[1]->TokenIndex()) {
            items[1]->_Release();
            items.pop_back();
        }
        return;
    }
    size_t out = 0;
    if (n <= 16) {
        for (size_t i = 0; i < n; ++i) {
            TnvWayPoint *w = items[i];
            bool repeated = false;
            for (size_t j = 0; j < out && !repeated; ++j)
                repeated = items[j]->TokenIndex() == w->TokenIndex();
            if (repeated)
                w->_Release();
            else
                items[out++] = w;
        }
    } else {
        // FPathSeen is indexed by TokenIndex + 1, so the root's -1 lands in slot 0. Each call
        // bumps FPathPass instead of clearing the table. When the counter wraps to 0, the table is
        // zeroed once so stale stamps cannot match.
        if (FPathSeen.empty())
            FPathSeen.assign(FKinds.size() + 2, 0);
        if (++FPathPass == 0) {
            std::fill(FPathSeen.begin(), FPathSeen.end(), 0);
            FPathPass = 1;
        }
        for (size_t i = 0; i < n; ++i) {
            TnvWayPoint *w = items[i];
            quint32 &seen = FPathSeen[size_t(std::clamp(w->TokenIndex() + 1, 0, int(FPathSeen.size()) - 1))];
            if (seen == FPathPass) {
                w->_Release();
            } else {
                seen = FPathPass;
                items[out++] = w;
            }
        }
    }
    items.resize(out);
}

// One bit per rule in a byte per token, so `rule` must be below MemoRules. The map key puts the
// rule in the high 32 bits and the token in the low ones: rule 2 at token 5 is 0x200000005. First
// visit gives Run (Store if eager), a visit with no entry gives Store, and an entry gives Reuse.
TnvBaseParser::TMemoStep TnvBaseParser::MemoStep(int rule, int tokenIndex, bool eager, const TMemoEntry *&entry)
{
    entry = nullptr;
    if (FMemoSeen.empty())
        FMemoSeen.assign(FKinds.size() + 2, 0);
    quint8 &seen = FMemoSeen[size_t(std::clamp(tokenIndex + 1, 0, int(FMemoSeen.size()) - 1))];
    const quint8 bit = quint8(1u << rule);
    if (!(seen & bit)) {
        // Most rules are reached once at a token: keep nothing for them.
        seen |= bit;
        return eager ? TMemoStep::Store : TMemoStep::Run;
    }
    auto it = FMemo.find((quint64(quint32(rule)) << 32) | quint32(tokenIndex));
    if (it == FMemo.end())
        return TMemoStep::Store;
    // Where the shared run would nest too deeply from here, the rule runs
    // again, so that the error names the same token as it would have.
    if (FNesting + it->second.Depth > MaxNestingDepth)
        return TMemoStep::Run;
    entry = &it->second;
    return TMemoStep::Reuse;
}

TnvBaseParser::TMemoState TnvBaseParser::BeginMemo()
{
    // Resets the farthest token and peak nesting, so a Store run measures only what the rule
    // itself reads and nests.
    const TMemoState state{FFarthestToken, FPeakNesting, FNesting};
    FFarthestToken = -1;
    FPeakNesting = FNesting;
    return state;
}

void TnvBaseParser::AbandonMemo(const TMemoState &state)
{
    // FNesting is not touched; the rule's own Enter and Leave calls are expected to balance it.
    FFarthestToken = std::max(FFarthestToken, state.Farthest);
    FPeakNesting = std::max(FPeakNesting, state.PeakNesting);
}

void TnvBaseParser::StoreMemo(int rule, int tokenIndex, const TMemoState &state, TnvWayPointsList &stretches,
                              TnvWayPointsList &list)
{
    // Merging before storing means every later Reuse copies no repeated stretch.
    DropRepeatedPaths(stretches);
    TMemoEntry &entry = FMemo[(quint64(quint32(rule)) << 32) | quint32(tokenIndex)];
    entry.Outputs.clear();
    // The entry takes over the list's references.
    entry.Outputs.swap(stretches.Raw());
    entry.Farthest = FFarthestToken;
    // Example: a rule entered at nesting 3 that peaked at 7 stores Depth 4, which MemoStep adds to
    // the current nesting before reusing.
    entry.Depth = FPeakNesting - state.Nesting;
    AbandonMemo(state);
    // The storing path is given links like any later one, so all routes continue from identical
    // stretches.
    ReuseMemo(entry, list);
}

void TnvBaseParser::ReuseMemo(const TMemoEntry &entry, TnvWayPointsList &list)
{
    TnvQBWayPointsCache &cache = WayPointCache();
    std::vector<TnvWayPoint *> &items = list.Raw();
    // Only the first path is read, since memoized rules are reached with a one-path list.
    TnvWayPoint *w = items.front();
    items.clear();
    for (TnvWayPoint *target : entry.Outputs) {
        TnvWayPoint *link = cache.GetLink(w, target, target->TokenIndex());
        link->_AddRef();
        items.push_back(link);
    }
    // The links hold the path on.
    w->_Release();
    // The rule did not run, so its recorded farthest token is replayed for error reporting.
    NoteReached(entry.Farthest);
}

void TnvBaseParser::RefuseWithin(int tokenIndex, qsizetype position, const QString &text)
{
    // Only the first refusal inside a given token is kept.
    for (const auto &refused : FRefusedWithin)
        if (refused.first == tokenIndex)
            return;
    TnvToken place = TnvBaseScanner::PlaceIn(*FScanner->GetToken(tokenIndex), position);
    place.Text = text;
    FRefusedWithin.emplace_back(tokenIndex, std::move(place));
}

// Falls back to the token itself when no character inside it was refused.
TnvToken TnvBaseParser::RefusedToken() const
{
    const int index = GetBadToken();
    for (const auto &refused : FRefusedWithin)
        if (refused.first == index)
            return refused.second;
    return *FScanner->GetToken(index);
}

void TnvBaseParser::ClearMemo()
{
    // The entries hold references to their outputs, taken over in StoreMemo, which are returned
    // here before the map is emptied.
    for (auto &[key, entry] : FMemo)
        for (TnvWayPoint *w : entry.Outputs)
            w->_Release();
    FMemo.clear();
    // Per-token tables of the first pass: the second needs none of them
    // (the kinds are read again should another first pass run).
    std::vector<quint8>().swap(FMemoSeen);
    std::vector<quint32>().swap(FPathSeen);
    std::vector<int>().swap(FKinds);
    ClearDialectTables();
}

void TnvBaseParser::EnterNesting(const TnvWayPointsList &list)
{
    // A level entered with no live path (a branch tried only to count it)
    // goes no deeper, so it cannot be the level too many: the refusal waits
    // for a path that really opens one, and names its bracket rather than
    // a token of no path.
    FPeakNesting = std::max(FPeakNesting, ++FNesting);
    // A level with no live path is still counted and peaked but never raises.
    if (FNesting <= MaxNestingDepth || list.IsEmpty())
        return;
    int farthest = -1;
    // Names the farthest token any live path stands on, the bracket that opened this level.
    for (int i = 0; i < list.Count(); ++i)
        farthest = std::max(farthest, list[i]->TokenIndex());
    NestingError(farthest);
}

void TnvBaseParser::EnterNesting()
{
    if (++FNesting <= MaxNestingDepth)
        return;
    // The second pass blames the token last read by Get.
    NestingError(FCurTokenIndex);
}

void TnvBaseParser::NestingError(int tokenIndex) const
{
    // The token that opened the level too many.
    throw EnvSQLError(QStringLiteral("The statement is nested too deeply."), *FScanner->GetToken(tokenIndex));
}

} // namespace nvqb
