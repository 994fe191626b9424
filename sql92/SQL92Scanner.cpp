/*
 * Turns SQL text into tokens. NextToken skips blanks and comments, then ScanToken runs a state
 * machine whose first state comes from a start table shared by every scanner, reading on until a
 * kind is settled. Words are read as identifiers and then looked up, case folded, in a hash table
 * of keywords, and a keyword's text is shared with the last token of that kind written the same
 * way. A number running into a word, a name against a string, two strings across a line end and a
 * NUL all come out as noSym tokens. Both tables are built once on first use and only read
 * afterwards.
 */
#include "sql92/SQL92Scanner.h"
#include "sql92/SQL92GrammarSupport.h"
#include "sql92/SQL92Tokens.h"
#include "sqlmodel/parse/Parser.h"

#include <array>
#include <cstring>

namespace nvqb {

using namespace SQL92;

NV_IMPLEMENT_CLASS(SQL92Scanner, TnvBaseScanner)

namespace {

inline bool IsDigit(int ch) { return ch >= '0' && ch <= '9'; }
inline bool IsHexDigit(int ch) { return IsDigit(ch) || (ch >= 'a' && ch <= 'f'); }
// Tab, LF, CR and space: the blanks allowed inside an ODBC escape.
inline bool IsBlank(int ch) { return ch == 9 || ch == 10 || ch == 13 || ch == 32; }
inline bool IsIdentChar(int ch)
{
    return ch == '$' || IsDigit(ch) || (ch >= 'a' && ch <= 'z') || ch == '_' || ch >= 126;
}

// The keyword table as an open-addressed hash over the lower-case words,
// built once: a lookup folds the word into a small stack buffer and compares
// bytes, so scanning a word allocates nothing.
constexpr int KeywordMaxLength = 17;
constexpr unsigned KeywordSlots = 1024; // a power of two, over four times the keywords

// FNV-1a over the folded bytes; the slot is the hash's low ten bits, since KeywordSlots is a power
// of two.
inline unsigned KeywordHash(const char *word, int length)
{
    unsigned h = 2166136261u;
    for (int i = 0; i < length; ++i)
        h = (h ^ static_cast<unsigned char>(word[i])) * 16777619u;
    return h;
}

// An empty slot has a null Word; a Kind of -1 means no keyword, the same value Find returns on a
// miss.
struct TKeywordSlot {
    const char *Word = nullptr;
    int Length = 0;
    int Kind = -1;
};

// Linear probing with no deletion, so a probe can stop at the first empty slot: any word that was
// inserted lies before one.
struct TKeywordTable {
    TKeywordSlot Slots[KeywordSlots];

    TKeywordTable()
    {
        for (const TSQL92Keyword &k : Keywords)
            Insert(k.Word, k.Kind);
        // ~ is added after the keyword list so that a word read as ~ gets the _TILDE kind through
        // the same lookup.
        Insert("~", _TILDE);
    }
    void Insert(const char *word, int kind)
    {
        const int length = int(std::strlen(word));
        Q_ASSERT(length <= KeywordMaxLength);
        unsigned i = KeywordHash(word, length) & (KeywordSlots - 1);
        while (Slots[i].Word) {
            if (Slots[i].Length == length && std::memcmp(Slots[i].Word, word, size_t(length)) == 0) {
                Slots[i].Kind = kind; // a later entry of the same word replaces the earlier
                return;
            }
            i = (i + 1) & (KeywordSlots - 1);
        }
        Slots[i] = TKeywordSlot{word, length, kind};
    }
    int Find(const char *word, int length) const
    {
        unsigned i = KeywordHash(word, length) & (KeywordSlots - 1);
        while (Slots[i].Word) {
            if (Slots[i].Length == length && std::memcmp(Slots[i].Word, word, size_t(length)) == 0)
                return Slots[i].Kind;
            i = (i + 1) & (KeywordSlots - 1);
        }
        return -1;
    }
};

// A function-local static, built on the first call; C++ runs that initialisation once, even across
// threads.
const TKeywordTable &KeywordTable()
{
    static const TKeywordTable table;
    return table;
}

} // namespace

namespace {
// The start table and skip set of the class, built once and read by every
// scanner.
struct TSQL92ScannerTables {
    TnvStartTable Start;
    TnvCharSet Ignore;
    TSQL92ScannerTables()
    {
        TnvStartTable &st = Start;
        Ignore.SetItems(' ', true);

        // A character with no entry of its own, such as ~, begins a word in state 16, and the word
        // ends at the first character IsIdentChar rejects.
        st.SetDefault(16);
        st.SetItems(0, 0);
        // Characters 1 to 32 are skipped between tokens, and they map to state 0, so one that
        // reaches ScanToken is a one-character noSym; 0 itself is handled before the table as a
        // NUL token.
        for (int ch = 1; ch <= 32; ++ch) {
            Ignore.SetItems(ch, true);
            st.SetItems(ch, 0);
        }
        // These characters start no token: ScanToken consumes one of them as a one-character
        // noSym.
        for (char ch : {'#', '&', '@', '[', '\\', ']', '^', '`', '}'})
            st.SetItems(ch, 0);
        st.SetItems('{', 6);
        st.SetItems('"', 17);
        st.SetItems('\'', 22);
        st.SetItems(',', 25);
        for (int ch = '1'; ch <= '9'; ++ch)
            st.SetItems(ch, 31);
        // A leading 0 gets its own state so that 0x can start a hex literal.
        st.SetItems('0', 32);
        // 'e' begins the END and END-EXEC check and otherwise reads on as a word.
        st.SetItems('e', 33);
        st.SetItems(';', 37);
        st.SetItems('(', 38);
        st.SetItems(')', 39);
        st.SetItems('*', 40);
        st.SetItems('=', 41);
        st.SetItems('+', 43);
        st.SetItems('-', 44);
        st.SetItems('|', 45);
        st.SetItems('/', 47);
        st.SetItems('%', 48);
        st.SetItems('?', 49);
        st.SetItems(':', 50);
        // '.' may start a real such as .5, the .* token or a plain dot.
        st.SetItems('.', 57);
        st.SetItems('<', 58);
        st.SetItems('!', 59);
        st.SetItems('>', 60);
    }
};

const TSQL92ScannerTables &ScannerTables()
{
    static const TSQL92ScannerTables tables;
    return tables;
}
} // namespace

namespace {
// A keyword's text as written, shared with the last token of the same kind
// written the same way: a statement repeats its keywords in one spelling, so
// most keyword tokens need no string of their own.
QString SharedKeywordText(int kind, QStringView written)
{
    // One kept text per token kind and per thread; QString's implicit sharing lets each returned
    // copy use that buffer. Writing SELECT after select replaces the kept text, so alternating
    // spellings each allocate.
    thread_local std::array<QString, TnvTokenSet::Size> last;
    // A kind outside the array gets its own copy.
    if (kind < 0 || kind >= int(last.size()))
        return written.toString();
    QString &text = last[size_t(kind)];
    if (QStringView(text) != written)
        text = written.toString();
    return text;
}
} // namespace

// Both the constructor and InitInternal hand the scanner the single set of tables from
// ScannerTables.
SQL92Scanner::SQL92Scanner() { ShareTables(ScannerTables().Start, ScannerTables().Ignore); }

// Folds A to Z to lower case into a stack buffer and looks the result up, so Select and SELECT
// both match select. An empty word, one longer than KeywordMaxLength or one with a character above
// 127 is never a keyword.
int SQL92Scanner::KeywordKind(QStringView word)
{
    const qsizetype length = word.size();
    if (length == 0 || length > KeywordMaxLength)
        return -1;
    char folded[KeywordMaxLength];
    const QChar *chars = word.constData();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t u = chars[i].unicode();
        if (u > 127)
            return -1;
        folded[i] = char(u >= 'A' && u <= 'Z' ? u + 32 : u);
    }
    return KeywordTable().Find(folded, int(length));
}

// Used when the text has already been cut out of the buffer; only a keyword that is found changes
// the kind.
void SQL92Scanner::CheckLiteral(TnvToken &token)
{
    int kind = KeywordKind(token.Text);
    if (kind >= 0)
        token.Kind = kind;
}

void SQL92Scanner::InitInternal()
{
    const TSQL92ScannerTables &tables = ScannerTables();
    ShareTables(tables.Start, tables.Ignore);
}

bool SQL92Scanner::SkipComment(char second, bool block)
{
    const ReadState start = SaveReadState();
    NextCh();
    if (Ch != second) {
        RestoreReadState(start);
        return false;
    }
    NextCh();
    for (;;) {
        if (Ch < 0)
            return false; // an unclosed comment swallows the rest of the text
        if (Ch == 0 && !ChIsPending) {
            PendingLineEnds = Line - start.Line;
            return true;
        }
        if (block) {
            if (Ch == '*') {
                NextCh();
                if (Ch == '/')
                    break;
                continue;
            }
        } else if (Ch == 13 && !ChIsPending) {
            break;
        }
        NextCh();
    }
    // The text after the comment sees its line ends as that many CRs.
    PendingLineEnds = Line - start.Line;
    // Consumes the closing '/' or the CR.
    NextCh();
    return true;
}

// Reads exactly one character, the NUL, and gives a noSym token with NulText, so nothing around
// the NUL merges into it.
TnvToken SQL92Scanner::NulToken()
{
    TokenStart start;
    TnvToken t = BeginToken(start);
    NextCh();
    t.Kind = noSym;
    t.Text = NulText();
    return t;
}

bool SQL92Scanner::Comment0() { return SkipComment('*', true); }

bool SQL92Scanner::Comment1() { return SkipComment('-', false); }

// lineEndBefore records whether a CR was skipped before this token; a comment makes the loop run
// again, so blanks on both sides of it count.
TnvToken SQL92Scanner::NextToken()
{
    bool lineEndBefore = false;
    for (;;) {
        if (SkipIgnored())
            while (Ch >= 0 && Ignored().GetItems(Ch)) {
                lineEndBefore |= Ch == 13;
                NextCh();
            }
        // When a comment routine returns false, Ch is left on the '/' or '-', or at the end for an
        // unclosed comment, and scanning goes on from there.
        if (CommentsEnabled() && ((Ch == '/' && Comment0()) || (Ch == '-' && Comment1())))
            continue;
        break;
    }
    TnvToken t = ScanToken();
    // Two strings with a line end between them are one string in SQL ('a',
    // a line end, 'b' is 'ab'), not a value and its alias: the second is
    // refused rather than read as a name.
    if (t.Kind == _ASCIIStringLiteral && lineEndBefore && !Tokens().empty() &&
        Tokens().back().Kind == _ASCIIStringLiteral)
        t.Kind = noSym;
    return t;
}

// Called with Ch on 'e': takes the e, an optional sign and one digit. Without a digit it restores
// to the e and returns false, so the number does not take the e.
bool SQL92Scanner::ReadExponent()
{
    const ReadState atE = SaveReadState();
    NextCh();
    if (Ch == '+' || Ch == '-')
        NextCh();
    if (IsDigit(Ch)) {
        NextCh();
        return true;
    }
    RestoreReadState(atE);
    return false;
}

// Decides what a number followed by name characters is. If the word is a keyword outside the
// Identifier gate, the read goes back to the word's start and the number keeps its kind, so 1from
// gives an integer and then FROM when FROM lies outside that gate; any other word, such as 1abc,
// makes the number and the word one noSym token.
int SQL92Scanner::WordAfterNumber(int kind)
{
    if (!IsIdentChar(Ch))
        return kind;
    const ReadState atWord = SaveReadState();
    const TokenStart word{ChStart, false};
    while (IsIdentChar(Ch))
        NextCh();
    const int keyword = KeywordKind(TokenView(word));
    if (keyword >= 0 && !SQL92::gates::Identifier.Contains(keyword)) {
        RestoreReadState(atWord);
        return kind;
    }
    return noSym;
}

// Reads from after the opening quote through the closing one, taking '' as one quote, so 'it''s'
// stops after its last quote; it returns false when the text ends first.
bool SQL92Scanner::ReadStringRest()
{
    for (;;) {
        if (Ch < 0)
            return false;
        const bool quote = Ch == '\'';
        NextCh();
        if (quote) {
            if (Ch != '\'')
                return true;
            NextCh(); // a doubled quote
        }
    }
}

// Each pass of the loop either reads a character and moves to a state, or settles the kind; the
// start state comes from the table, and the first character is already consumed when the loop
// begins.
TnvToken SQL92Scanner::ScanToken()
{
    if (Ch == 0)
        return NulToken();
    TokenStart start;
    TnvToken t = BeginToken(start);
    // Ch < 0 is the end of the text.
    int state = Ch < 0 ? -1 : Starts().GetItems(Ch);
    int kind = -1;
    bool checkLiteral = false;
    ReadState beforeHyphen{};
    int quotedRead = 0; // characters read after the opening quote of a quoted identifier

    if (state >= 0)
        NextCh();
    // Each state either reads on into another one or settles the kind.
    while (kind < 0) {
        switch (state) {
        case -1:
            kind = _EOF;
            break;
        case 0:
            kind = noSym;
            break;
        // 31: integer digits, moving to a fraction at '.' or to an exponent when ReadExponent
        // takes the e.
        case 31:
            if (IsDigit(Ch)) {
                NextCh();
            } else if (Ch == '.') {
                NextCh();
                state = 1;
            } else if (Ch == 'e' && ReadExponent()) {
                state = 5;
            } else {
                kind = WordAfterNumber(_integer);
            }
            break;
        // 32: after a leading 0, the only state that accepts x for a hex literal.
        case 32:
            if (IsDigit(Ch)) {
                NextCh();
                state = 31;
            } else if (Ch == '.') {
                NextCh();
                state = 1;
            } else if (Ch == 'x') {
                NextCh();
                state = 20;
            } else if (Ch == 'e' && ReadExponent()) {
                state = 5;
            } else {
                kind = WordAfterNumber(_integer);
            }
            break;
        // 1: just after a number's '.'; with neither a digit nor an exponent it is refused, so 1.
        // followed by a space is noSym.
        case 1:
            if (IsDigit(Ch)) {
                NextCh();
                state = 2;
            } else if (Ch == 'e' && ReadExponent()) {
                state = 5;
            } else {
                kind = noSym;
            }
            break;
        // 2 and 5 read fraction and exponent digits and end as _Real.
        case 2:
            if (IsDigit(Ch))
                NextCh();
            else if (Ch == 'e' && ReadExponent())
                state = 5;
            else
                kind = WordAfterNumber(_Real);
            break;
        case 5:
            if (IsDigit(Ch))
                NextCh();
            else
                kind = WordAfterNumber(_Real);
            break;
        // 57: a lone '.' at a token start; .5 is read as a real, .* as one _DOTSTAR token, and
        // anything else leaves a _DOT.
        case 57:
            if (IsDigit(Ch)) {
                NextCh();
                state = 2;
            } else if (Ch == '*') {
                NextCh();
                kind = _DOTSTAR;
            } else {
                kind = _DOT;
            }
            break;
        // 20 needs at least one hex digit after 0x, so 0x alone is noSym; 21 reads the remaining
        // hex digits.
        case 20:
            if (IsHexDigit(Ch)) {
                NextCh();
                state = 21;
            } else {
                kind = noSym;
            }
            break;
        case 21:
            if (IsHexDigit(Ch))
                NextCh();
            else
                kind = WordAfterNumber(_HexLiteral);
            break;
        case 22:
            kind = ReadStringRest() ? _ASCIIStringLiteral : noSym;
            break;
        // 17 and 19 read a quoted identifier's body and count each character read; a '"' moves to
        // 18.
        case 17:
        case 19:
            if (Ch == 0)
                return NulToken(); // what came before it is no token either
            if (Ch < 0) {
                kind = noSym;
            } else {
                state = Ch == '"' ? 18 : 17;
                NextCh();
                ++quotedRead;
            }
            break;
        // 18 takes a second '"' as an escaped quote and otherwise ends the name; quotedRead is 1
        // only when the closing quote was the sole character read, as in "".
        case 18:
            if (Ch == '"') {
                NextCh();
                state = 19;
            } else {
                // "" names nothing: no identifier may be empty, so it is no
                // token the grammar takes and the parse stops at it.
                kind = quotedRead == 1 ? noSym : _QuotedIdentifier;
            }
            break;
        // 6 to 14 read an ODBC escape such as {t 'x'} or {ts 'x'}: after {, an optional blank,
        // then d, t or ts, an optional blank, an optional n, a quoted text with doubled quotes,
        // and an optional blank before }. The fallthroughs make each optional part skippable,
        // since a character that fails one test is tried by the next state.
        case 6:
            if (IsBlank(Ch)) {
                NextCh();
                state = 7;
            } else if (Ch == 't') {
                NextCh();
                state = 34;
            } else if (Ch == 'd') {
                NextCh();
                state = 8;
            } else {
                kind = noSym;
            }
            break;
        case 7:
            if (Ch == 't') {
                NextCh();
                state = 34;
            } else if (Ch == 'd') {
                NextCh();
                state = 8;
            } else {
                kind = noSym;
            }
            break;
        case 34:
            if (Ch == 's') {
                NextCh();
                state = 8;
                break;
            }
            [[fallthrough]];
        case 8:
            if (IsBlank(Ch)) {
                NextCh();
                state = 9;
                break;
            }
            [[fallthrough]];
        case 9:
            if (Ch == 'n') {
                NextCh();
                state = 10;
                break;
            }
            [[fallthrough]];
        case 10:
            if (Ch == '\'') {
                NextCh();
                state = 11;
            } else {
                kind = noSym;
            }
            break;
        // 11 and 14 read the escape's text; a quote moves to 12, which takes a second quote as an
        // escaped one (14) or expects the closing brace.
        case 11:
        case 14:
            if (Ch == 0)
                return NulToken();
            if (Ch < 0) {
                kind = noSym;
            } else {
                state = Ch == '\'' ? 12 : 11;
                NextCh();
            }
            break;
        case 12:
            if (IsBlank(Ch)) {
                NextCh();
                state = 13;
            } else if (Ch == '}') {
                NextCh();
                kind = _ODBCDateTime;
            } else if (Ch == '\'') {
                NextCh();
                state = 14;
            } else {
                kind = noSym;
            }
            break;
        case 13:
            if (Ch == '}') {
                NextCh();
                kind = _ODBCDateTime;
            } else {
                kind = noSym;
            }
            break;
        // 16: a word, which becomes _NonQuotedIdentifier and is looked up among the keywords after
        // the loop.
        case 16:
            if (IsIdentChar(Ch)) {
                NextCh();
            } else {
                kind = _NonQuotedIdentifier;
                checkLiteral = true;
            }
            break;
        // 33, 35 and 36 follow e, n and d; any other name character turns them into a plain word,
        // so endx is a word and end alone is looked up as a keyword.
        case 33:
        case 35:
            if (Ch == (state == 33 ? 'n' : 'd')) {
                NextCh();
                state = state == 33 ? 35 : 36;
            } else if (IsIdentChar(Ch)) {
                NextCh();
                state = 16;
            } else {
                kind = _NonQuotedIdentifier;
                checkLiteral = true;
            }
            break;
        case 36:
            if (Ch == '-') {
                // The position before the hyphen is kept so that end-x gives END and leaves the
                // hyphen to the next token, which for end-- then starts a line comment.
                beforeHyphen = SaveReadState();
                NextCh();
                state = 26;
            } else if (IsIdentChar(Ch)) {
                NextCh();
                state = 16;
            } else {
                kind = _NonQuotedIdentifier;
                checkLiteral = true;
            }
            break;
        case 26:
        case 27:
        case 28:
        // 26 to 29 match exec one letter at a time; only the complete end-exec becomes one
        // _ENDEXEC token.
        case 29: {
            static const char expected[] = {'e', 'x', 'e', 'c'};
            if (Ch == expected[state - 26]) {
                NextCh();
                if (state == 29)
                    kind = _ENDEXEC;
                else
                    ++state;
            } else {
                // Not end-exec after all: the word is END and the hyphen
                // starts the next token.
                RestoreReadState(beforeHyphen);
                kind = _NonQuotedIdentifier;
                checkLiteral = true;
            }
            break;
        }
        case 25:
            kind = _COMMA;
            break;
        case 37: kind = _SEMICOLON; break;
        case 38: kind = _LPAREN; break;
        case 39: kind = _RPAREN; break;
        case 40: kind = _STAR; break;
        case 41: kind = _EQUAL; break;
        case 43: kind = _PLUS; break;
        case 44: kind = _MINUS; break;
        case 47: kind = _SLASH; break;
        case 48: kind = _PERCENT; break;
        case 49: kind = _QUESTION; break;
        case 50: kind = _COLON; break;
        // A single | is no operator; only || concatenates.
        case 45:
            if (Ch == '|') {
                NextCh();
                kind = _CONCAT;
            } else {
                kind = noSym;
            }
            break;
        case 58:
            if (Ch == '>') {
                NextCh();
                kind = _NOTEQUAL;
            } else if (Ch == '=') {
                NextCh();
                kind = _LESSEQUAL;
            } else {
                kind = _LESS;
            }
            break;
        // ! stands only in !=, !> and !<.
        case 59:
            if (Ch == '=') {
                NextCh();
                kind = _BANGEQUAL;
            } else if (Ch == '>') {
                NextCh();
                kind = _NOTGREATER;
            } else if (Ch == '<') {
                NextCh();
                kind = _NOTLESS;
            } else {
                kind = noSym;
            }
            break;
        case 60:
            if (Ch == '=') {
                NextCh();
                kind = _GREATEREQUAL;
            } else {
                kind = _GREATER;
            }
            break;
        default:
            kind = noSym;
            break;
        }
    }
    t.Kind = kind;
    if (checkLiteral && !start.Pending) {
        // The keyword lookup reads the buffer, so a keyword's text can be
        // shared rather than cut out first (as CheckLiteral would).
        const QStringView written = TokenView(start);
        const int keyword = KeywordKind(written);
        if (keyword >= 0) {
            t.Kind = keyword;
            t.Text = SharedKeywordText(keyword, written);
            return t;
        }
        if (Ch == '\'') {
            // A name written against a string is a literal of its own in SQL:
            // X'FF', B'01', N'abc', _latin1'abc' (a character set, which may
            // be any name). There is no such literal here, and a name with
            // its alias would be another meaning, so the whole is refused.
            NextCh();
            // The string is read to its end so that the refused token covers both the name and the
            // whole string.
            ReadStringRest();
            t.Kind = noSym;
        }
        // Cleared so that CheckLiteral below runs only when the text could not be read in place.
        checkLiteral = false;
    }
    // An EOF token gets no text.
    if (kind != _EOF)
        t.Text = TokenText(start);
    if (checkLiteral)
        CheckLiteral(t);
    return t;
}

} // namespace nvqb
