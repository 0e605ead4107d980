// TPluginTree: a temporary resource folder whose Plugins folder holds copies of the tiny test add-ons.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

// Layout below <root>/Resources/Plugins (names chosen so that case matters to the order):
//   alpha.so           add-on "alpha"
//   Bravo.so           add-on "bravo"
//   charlie/delta.SO   add-on "delta", in a subfolder, upper-case suffix
//   echo.so            add-on "echo"
//   foreign.so         a library without kalo_factory
//   golf.so            symbolic link to an add-on outside the tree
//   hotel.so           add-on "hotel", writable by its group
//   november.so        an add-on whose kalo_factory answers null
//   readme.txt         not a library
class TPluginTree
{
public:
    TPluginTree();
    bool isValid() const { return m_valid; }

    QString resourceDir() const;
    QString pluginDir() const;
    // Absolute path of a file of the tree ("charlie/delta.SO").
    QString file(const QString &relative) const;

    // The add-ons that must be loaded, in load order, and every library file of the tree.
    static QStringList expectedAddOns() { return {"alpha", "bravo", "delta", "echo"}; }
    static QStringList skippedAddOns() { return {"golf", "hotel"}; }
    QStringList libraryFiles() const;

    // Whether the library at `path` is mapped in this process now (dlopen with RTLD_NOLOAD).
    static bool isMapped(const QString &path);

private:
    bool copyAddOn(const QString &name, const QString &to, bool groupWritable = false);

    QTemporaryDir m_root;
    bool m_valid = false;
};
