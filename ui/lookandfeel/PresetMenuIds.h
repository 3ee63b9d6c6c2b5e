#pragma once

/**
    The item ids of the three preset menus (siren, echo, reverb). The fixed items keep small
    ids of their own: SAVE, LOAD and INIT are 1, 2 and 3, and each menu's factory rows sit
    below firstLoadItem. The saved files take two ranges above them, one for loading and one
    for deleting, each as long as the most files a menu lists: however full the preset folder,
    a delete is never read as a load and a load never as a factory row.

    Any thread (pure arithmetic).
*/
struct PresetMenuIds
{
    static constexpr int save = 1;
    static constexpr int load = 2;
    static constexpr int init = 3;

    /** More files than this are left out of the menu. */
    static constexpr int maximumFiles = 100000;

    static constexpr int firstLoadItem = 10000;
    static constexpr int firstDeleteItem = firstLoadItem + maximumFiles;

    static constexpr int loadItem (int fileIndex) noexcept { return firstLoadItem + fileIndex; }
    static constexpr int deleteItem (int fileIndex) noexcept { return firstDeleteItem + fileIndex; }

    /** What a menu result does to the files it was built from. */
    struct FileChoice
    {
        enum Action
        {
            none,
            loadFile,
            deleteFile
        };

        Action action = none;
        int fileIndex = -1;
    };

    /** The file item behind `id` in a menu that listed `numFiles` files; none for any other id. */
    static constexpr FileChoice fileChoice (int id, int numFiles) noexcept
    {
        const int listed = numFiles < maximumFiles ? numFiles : maximumFiles;

        if (id >= firstLoadItem && id - firstLoadItem < listed)
            return {FileChoice::loadFile, id - firstLoadItem};

        if (id >= firstDeleteItem && id - firstDeleteItem < listed)
            return {FileChoice::deleteFile, id - firstDeleteItem};

        return {};
    }
};
