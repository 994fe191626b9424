// Numbers written with an exponent return through the model the values SQL
// gives them: the statement and the model's print of it are run on SQLite
// and must return the same rows.
#include "JoinMeaningSupport.h"

namespace nvqb::test {

TEST_F(PQRJoinTest, NumbersWithAnExponentKeepTheirValuesThroughTheModel)
{
    QString printed;
    ExpectSameRows(QStringLiteral("SELECT p.id, 1E5 FROM p"), &printed);
    EXPECT_EQ(printed.toStdString(), "Select p.id, 1E5 From p");
    ExpectSameRows(QStringLiteral("SELECT p.id, 2.e1, 5e-1 * p.v FROM p WHERE p.v < 1E+1"), &printed);
    EXPECT_EQ(printed.toStdString(), "Select p.id, 2.e1, 5e-1 * p.v From p Where p.v < 1E+1");
}

} // namespace nvqb::test
