/*
 * Starts the unit when it is made. commit() and rollback() clear m_open, so the destructor rolls
 * back only a unit nobody ended.
 */
#include "UnitOfWork.h"

#include "quorvDatabase.h"

UnitOfWork::UnitOfWork(quorvDatabase& db, Kind kind) : m_db(db)
{
    if (kind == Write) {
        m_db.lock();
    } else {
        m_db.beginRead();
    }
}

UnitOfWork::~UnitOfWork()
{
    if (m_open) {
        m_db.rollback();
    }
}

void UnitOfWork::commit()
{
    m_db.commit();
    m_open = false;
}

void UnitOfWork::rollback()
{
    m_db.rollback();
    m_open = false;
}
