# Sourced by the build scripts: one compile cache for every clone of the tree. Paths below the tree's
# root are hashed as relative paths, the build folder is left out of the hash and Qt resources carry
# a fixed file date, so that a fresh clone in another folder hits what a working tree compiled (and
# the other way round). Expects $root.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
export QT_RCC_SOURCE_DATE_OVERRIDE="${QT_RCC_SOURCE_DATE_OVERRIDE:-1}"
