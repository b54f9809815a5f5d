/*
 * Each note saves the note that was current when it was built and puts it back on destruction, so
 * the innermost live note is always current.
 */
#include "worknote.h"

namespace {
WorkNote *innermost = nullptr;
}

WorkNote::WorkNote(std::function<void(const QString &note)> show)
    : m_show(std::move(show)), m_outer(innermost)
{
    innermost = this;
}

WorkNote::~WorkNote()
{
    innermost = m_outer;
}

WorkNote *WorkNote::current()
{
    return innermost;
}
