#pragma once
// The SQL-92 scanner: a table-driven state machine over lower-cased
// characters, with identifiers then looked up in the keyword table. Token
// texts keep the case and line ends in which they were written.
//
// A NUL character is refused everywhere but in a string literal: a server
// reached through a NUL-terminated interface would see the statement end
// there. It becomes a token of no symbol of its own, at its own place, so
// the parse stops at it; its text is written "\0" to stay readable in a
// message.
//
// No text is read with another meaning than SQL gives it. Where SQL reads
// one token and this dialect has none like it, the whole is one token of no
// symbol, so the parse stops there: a number run together with a name
// (1abc, 0x1Fg; a keyword that is no name, as in 1AND, is read as before),
// and a name run together with a string (X'FF', N'abc', _latin1'abc').
// A string after a string and a line end, which SQL joins to the first, is
// refused as well. A number's exponent needs no point before it (1E5,
// 1.e5).
#include "sqlmodel/parse/Scanner.h"

namespace nvqb {

class SQL92Scanner : public TnvBaseScanner {
    NV_DECLARE_CLASS(SQL92Scanner)
public:
    SQL92Scanner();
    // The keyword kind of a word, or -1; only ASCII letters are folded, so no
    // other character can spell a keyword.
    static int KeywordKind(QStringView word);
    // How a refused NUL is named in a parse error.
    static QString NulText() { return QStringLiteral("\\0"); }

protected:
    void CheckLiteral(TnvToken &token) override;
    TnvToken NextToken() override;
    void InitInternal() override;

    bool Comment0();
    bool Comment1();

private:
    // Skips a comment opened by the current character and `second`. A NUL
    // ends the comment before it.
    bool SkipComment(char second, bool block);
    // The NUL at the current character as a token of no symbol.
    TnvToken NulToken();
    // The token at the current character, blanks and comments skipped.
    TnvToken ScanToken();
    // At an "e" after a number's digits: reads the exponent, a sign and at
    // least one digit; without one puts the "e" back and answers false.
    bool ReadExponent();
    // The kind of the number just read, or no symbol when a name follows it
    // without a blank, which then belongs to the refused token.
    int WordAfterNumber(int kind);
    // Reads a string after its opening quote, up to its closing quote (a
    // doubled quote stays in it); false at the end of the text.
    bool ReadStringRest();
};

} // namespace nvqb
