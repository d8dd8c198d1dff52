#include "service/requestcontext.h"

namespace {

thread_local std::shared_ptr<const RequestContext> t_current;

const RequestContext& endless()
{
    static const RequestContext context;
    return context;
}

} // namespace

const RequestContext& RequestContext::current()
{
    return t_current ? *t_current : endless();
}

RequestContext::Scope::Scope(std::shared_ptr<const RequestContext> context) : m_previous(std::move(t_current))
{
    t_current = std::move(context);
}

RequestContext::Scope::~Scope()
{
    t_current = std::move(m_previous);
}
