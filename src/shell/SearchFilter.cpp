#include "shell/SearchFilter.h"

#include "data/WordIndex.h"

namespace SearchFilter {

bool matches(const Dataset& table, int rawRow, const QString& field, const QString& text)
{
    // The search state is shared: another screen may have named a column this table lacks.
    const int index = table.fieldIndex(field);
    if (text.isEmpty() || index < 0)
        return false;
    const QString value = Database::memoText(table.rawValue(rawRow, index)).toLower();
    return !value.isEmpty() && value.contains(text.toLower());
}

Dataset::Condition condition(const Dataset& table, const QString& field, const QString& text)
{
    const int index = table.fieldIndex(field);
    if (text.isEmpty() || index < 0)
        return {QStringLiteral("1 = 0"), {}};
    if (index >= table.tableFieldCount()) {
        // A display column is searched in memory; a paged table cannot do that.
        return table.isPaged() ? Dataset::Condition{QStringLiteral("1 = 0"), {}}
                               : Dataset::Condition{};
    }
    QString column = table.fieldNames().at(index);
    column = QLatin1Char('"') + column.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
             QLatin1Char('"');
    // Texts and text blobs are searched as they are; numbers and dates as their text.
    const int type = table.fieldType(index).id();
    if (type != QMetaType::QString && type != QMetaType::QByteArray)
        column = QStringLiteral("cast(%1 as varchar(64))").arg(column);
    Dataset::Condition c{column + QStringLiteral(" containing ?"), {text}};
    // The cashbook's descriptions have a word index: the entries it names are the only ones
    // that can match, and the condition reads those alone instead of the whole book.
    if (table.tableName().compare(QLatin1String("CASHBOOK"), Qt::CaseInsensitive) == 0 &&
        table.fieldNames().at(index).compare(QLatin1String("DESCRIPTION"), Qt::CaseInsensitive) ==
            0) {
        const std::optional<QVector<int>> keys = WordIndex::candidates(table.database(), text);
        if (keys && keys->isEmpty())
            return {QStringLiteral("1 = 0"), {}};
        if (keys) {
            QStringList marks;
            for (int key : *keys) {
                marks << QStringLiteral("?");
                c.binds << key;
            }
            c.where = QStringLiteral("\"ACCID\" in (%1) and ").arg(marks.join(QLatin1Char(','))) +
                      c.where;
            c.binds.move(0, c.binds.size() - 1);
        }
    }
    return c;
}

void install(Dataset& table, std::function<Terms()> terms)
{
    table.setFilter(
        [terms](const Dataset& d, int row) {
            const Terms t = terms();
            return matches(d, row, t.field, t.text);
        },
        [terms](const Dataset& d) {
            const Terms t = terms();
            return condition(d, t.field, t.text);
        });
}

} // namespace SearchFilter
