#pragma once

#include <QString>
#include <stdexcept>

// A database error with the engine's own text, and the statement that raised it. An error
// that stops a unit of work the same way (an amount out of range) derives from it, so every
// place that reports a database error and undoes the work handles it too.
class DbError : public std::runtime_error
{
public:
    DbError(const QString& message, const QString& sql = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql)
    {
    }
    const QString& message() const { return m_message; }
    const QString& sql() const { return m_sql; }

private:
    QString m_message;
    QString m_sql;
};
