#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Makes the texts of a store as it is read, so that a value repeated in many rows (a status, a city, the seller's
// name in every document) is held once. A column keeps sharing only while it has few distinct values: texts that
// are all different (uuids, digests) are made directly once that shows.
class TextPool {
public:
    QString text(int column, std::string_view utf8);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
    std::vector<int> m_distinctPerColumn; // indexed by column
};
