#pragma once

class quorvDatabase;

// One unit of work on the calling thread's connection. Made, it takes the exclusive write lock
// (or, for reading, one snapshot); destroyed without commit(), it rolls back. An early return or an
// exception can then never leave the write lock held, which would stop every punch.
class UnitOfWork
{
public:
    enum Kind
    {
        Write,
        Read
    };

    explicit UnitOfWork(quorvDatabase& db, Kind kind = Write);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    void commit();
    void rollback();

private:
    quorvDatabase& m_db;
    bool m_open = true;
};
