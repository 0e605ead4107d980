// The one organisation and application name under which the editor keeps the user's settings.
#pragma once

namespace NS_Utilities {

// QSettings(QSettings::UserScope, kSettingsOrganisation, kSettingsApplication).
inline constexpr char kSettingsOrganisation[] = "kalo-editor.local";
inline constexpr char kSettingsApplication[] = "Mirel Editor Component";
// QSettings(QSettings::UserScope, kSettingsOrganisation, kPreferencesApplication): the user's
// editor preferences ("/preferences/enum<id>"), read at every connection.
inline constexpr char kPreferencesApplication[] = "kalo";

} // namespace NS_Utilities
