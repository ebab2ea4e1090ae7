#pragma once

#include <QString>

// Putting one person's edit of a text onto a newer version of that text that someone else wrote meanwhile.
namespace TextMerge {

// The text stored once the edit that turned base into edited is made to stored, a later version of base written by
// someone else: only the stretch the edit changed is changed, at the place it has in stored, so that the other
// writer's change stays. An edit that touches the stretch the other writer changed keeps that writer's text whole,
// drops what the edit removed of it and puts the edit's new text right after it. With no other change (stored equal
// to base) the result is edited; with no edit, or an edit that gives the stored text, stored.
QString rebase(const QString& base, const QString& edited, const QString& stored);

} // namespace TextMerge
