/*
 * Gathers the draft's text into the record stored with a script, and sets its category choice.
 */
#include "src/library/scriptdraft.h"

namespace quorin {

ScriptFields ScriptDraft::fields() const {
    ScriptFields f;
    f.type = m_language.toStdString();
    f.description = m_description.toStdString();
    f.icon = m_icon.toStdString();
    f.documentation = m_website.toStdString();
    f.video = m_video.toStdString();
    f.software = m_software.toStdString();
    f.isPublic = m_isPublic;
    f.command = m_command.toStdString();
    return f;
}

void ScriptDraft::setCategories(const QStringList& options, const QString& chosen) {
    m_categories = options;
    // A chosen name that is not among the options falls back to the first one, or to empty without
    // options.
    m_category = options.contains(chosen) ? chosen : (options.isEmpty() ? QString() : options[0]);
    // Both signals are needed, as categories and category notify through different ones.
    Q_EMIT categoriesChanged();
    Q_EMIT changed();
}

}  // namespace quorin
