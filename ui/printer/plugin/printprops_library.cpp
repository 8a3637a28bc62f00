// The PrintProps shared library: the plug-in's code (linked whole) with
// printprops.map deciding what it exports.
