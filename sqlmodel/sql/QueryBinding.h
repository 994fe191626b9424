#pragma once
// Helpers of the binding walk, which carries the visible WITH items and FROM
// sources down the tree (see the PrepareAndFixup overrides of the node
// families).
#include "sqlmodel/ast/AstNode.h"

namespace nvqb {

class TSQLAliasExpression;
class TSQLFromItem;
class TSQLFromSource;
class TSQLSelectItems;

// Cuts a scope list back to the length it had on entry when the scope is
// left, also when an exception passes through.
class TastScopeCut {
public:
    explicit TastScopeCut(TastNodeRefList &list) : FList(list), FSize(list.size()) {}
    ~TastScopeCut()
    {
        if (FList.size() > FSize)
            FList.resize(FSize);
    }
    TastScopeCut(const TastScopeCut &) = delete;
    TastScopeCut &operator=(const TastScopeCut &) = delete;

private:
    TastNodeRefList &FList;
    qsizetype FSize;
};

// The FROM sources a walk carries are those of the blocks around the node,
// outer blocks first; each block's sources follow a nil entry that opens the
// block. A name without prefix belongs to the innermost block that may hold
// it, and a derived table's body sees the blocks around its own block only.
void OpenBindingBlock(TastNodeRefList &fromSources);
// Adds an output column's alias to the innermost block. Some dialects read
// a name without prefix that none of the block's sources has as the output
// column of that name, in the block and in the sub-queries in it, so such a
// name is never taken for a column of a source that does not list it
// (TSQLObjectColumn::PrepareAndFixup).
void AddBindingOutputName(TastNodeRefList &fromSources, TSQLAliasExpression *alias);
// The aliases of the select list's items.
void AddBindingOutputNames(TastNodeRefList &fromSources, const TSQLSelectItems *items);
// Where the innermost block's sources start (after its opening entry); 0
// when the list opens no block.
qsizetype InnermostBlockStart(const TastNodeRefList &fromSources);

// Takes the sources of the innermost block, its opening entry with them,
// out of the list while it lives: what a derived table's body sees (SQL-92
// has no LATERAL). They come back when it goes, also when an exception
// passes through.
class TastBlockHidden {
public:
    explicit TastBlockHidden(TastNodeRefList &list);
    ~TastBlockHidden();
    TastBlockHidden(const TastBlockHidden &) = delete;
    TastBlockHidden &operator=(const TastBlockHidden &) = delete;

private:
    TastNodeRefList &FList;
    qsizetype FSize;
    TastNodeRefList FHidden;
};

// While it lives, the bindings of this thread take a name without prefix
// for the source's column wherever SQL reads it so when the source has that
// column: the source is the only one of the innermost block that may hold
// the name, whatever blocks further out may hold, and no output name
// spells it. A removal of the source asks so which names go with it.
class TastSourceAssumed {
public:
    explicit TastSourceAssumed(const TSQLFromSource *source);
    ~TastSourceAssumed();
    TastSourceAssumed(const TastSourceAssumed &) = delete;
    TastSourceAssumed &operator=(const TastSourceAssumed &) = delete;

private:
    const TSQLFromSource *FPrevious;
};

// The sources of a chain in order, nested chains replaced by their sources.
void CollectChainSources(const TSQLFromItem *chain, QList<TSQLFromSource *> &sources);

} // namespace nvqb
