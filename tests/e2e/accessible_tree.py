"""The program as the accessibility bus shows it (pyatspi): its application node and the
nodes below it. Shared by the end-to-end scripts that read the tree."""


def program_node(pid: int):
    """The application node of the process, or None while it is not on the bus."""
    import pyatspi  # the scripts report a missing module themselves

    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        node = desktop.getChildAtIndex(i)
        try:
            if node is not None and node.get_process_id() == pid:
                return node
        except Exception:  # an application leaving the bus meanwhile
            continue
    return None


def descendants(node, role: str, into_tables: bool = False) -> list:
    """Every node of that role below `node`, in the tree's order; a table's cells only when
    asked (a month is 42 of them)."""
    found = []
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        if child.getRoleName() == role:
            found.append(child)
        if into_tables or child.getRoleName() != "table":
            found += descendants(child, role, into_tables)
    return found


def table_of(node):
    """The first table below `node` (the month grid), or None."""
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        if child.getRoleName() == "table":
            return child
        if (found := table_of(child)) is not None:
            return found
    return None


def tooltip_text(program) -> str:
    """The text of the tooltip the program shows, as the tree has it; empty without one."""
    for tip in descendants(program, "tool tip"):
        texts = [tip.name] + [node.name for node in descendants(tip, "label")]
        if found := "\n".join(text for text in texts if text):
            return found
    return ""
