#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

#include "features/auth/domain/entities/author_entity.h"

namespace qv {

class ServiceRegistry;

// The blog add-on's keys, each built anew at every lookup: BlogRemoteDataSource
// (on ApiClient), BlogAuthorService, BlogBloc and AuthorsBloc. Needs ApiClient.
void registerBlog(ServiceRegistry& registry);

// The signed-in user's author lookup on a new BlogAuthorService from the registry,
// as the profile service takes it.
std::function<QCoro::Task<std::optional<AuthorEntity>>()> blogAuthorLookup(ServiceRegistry& registry);

}  // namespace qv
