// Which lines of the day text change from one text to the next.
#include "ui/info/frmInfo.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QStringList before;
    QStringList after;
    qsizetype first;
    qsizetype removed;
    QStringList inserted;
};

TEST(ChangedLines, OnlyTheRunBetweenTheSameStartAndEnd) {
    const Case cases[] = {
        {"same", {"a", "b"}, {"a", "b"}, 2, 0, {}},
        {"a middle line", {"a", "b", "c"}, {"a", "x", "c"}, 1, 1, {"x"}},
        {"the first line", {"a", "b", "c"}, {"x", "b", "c"}, 0, 1, {"x"}},
        {"the last line", {"a", "b", "c"}, {"a", "b", "x"}, 2, 1, {"x"}},
        {"added inside", {"a", "d"}, {"a", "b", "c", "d"}, 1, 0, {"b", "c"}},
        {"removed inside", {"a", "b", "c", "d"}, {"a", "d"}, 1, 2, {}},
        {"added at the end", {"a"}, {"a", "b"}, 1, 0, {"b"}},
        {"every line", {"a", "b"}, {"x", "y", "z"}, 0, 2, {"x", "y", "z"}},
        // The same start and end may not overlap: each old line is kept at most once.
        {"repeated, one fewer", {"a", "a", "a"}, {"a", "a"}, 2, 1, {}},
        {"repeated, one more", {"a", "a"}, {"a", "a", "a"}, 2, 0, {"a"}},
        {"from empty", {}, {"a"}, 0, 0, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangedLines change = changedLines(c.before, c.after);
        EXPECT_EQ(change.first, c.first);
        EXPECT_EQ(change.removed, c.removed);
        EXPECT_EQ(change.inserted, c.inserted);
        // Applying the change to the old lines gives the new ones.
        QStringList applied = c.before;
        applied.remove(change.first, change.removed);
        for (qsizetype i = 0; i < change.inserted.size(); ++i)
            applied.insert(change.first + i, change.inserted[i]);
        EXPECT_EQ(applied, c.after);
    }
}

} // namespace
