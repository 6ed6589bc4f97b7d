/*
 * Plain values for the descriptive part of a profile, where each field may be none on its own.
 */
#pragma once

#include <QString>
#include <optional>

namespace qv {

struct LocationEntity {
  // Member order matters: LocationModel::fromJson fills these by position, and the edit form's
  // designated initialisers must follow it.
  std::optional<QString> address;
  std::optional<QString> city;
  std::optional<QString> country;
  std::optional<QString> zip;

  bool operator==(const LocationEntity&) const = default;
};

struct SocialLinksEntity {
  // Filled by position in SocialLinksModel::fromJson, so reorder both together.
  std::optional<QString> twitter;
  std::optional<QString> dribbble;
  std::optional<QString> instagram;
  std::optional<QString> github;
  std::optional<QString> gitlab;
  std::optional<QString> telegram;

  bool operator==(const SocialLinksEntity&) const = default;
};

// Biography, location and social links of a profile.
struct ProfileInfoEntity {
  std::optional<QString> bio;
  std::optional<LocationEntity> location;
  std::optional<SocialLinksEntity> social;

  bool operator==(const ProfileInfoEntity&) const = default;
};

}  // namespace qv
