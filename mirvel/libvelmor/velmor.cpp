// Our stand-in for the maker's libvelmor. On the appliance mirvel links
// libvelmor beside libcorvath but calls none of its functions by name, so
// the stand-in is empty: it exists so that mirvel links the same set of
// libraries here as there.
