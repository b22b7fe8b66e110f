"""Writes the server's operation list from the contract.

    generate_operations.py CONTRACT_JSON OUTPUT_HPP

Each operation becomes a constant in tavio::api::op named after it ("main.listMatters" is
op::main_listMatters; an operation served once per container kind gets the kind as suffix,
op::main_container_notes_list_matter), so a route names an operation that exists and takes
its method and path from the contract.
"""
import json
import re
import sys

METHODS = {"GET": "Get", "POST": "Post", "PUT": "Put", "PATCH": "Patch", "DELETE": "Delete"}


def identifier(op):
    name = op["name"].replace(".", "_")
    if op.get("container"):
        name += "_" + op["container"]
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
        raise SystemExit(f"{op['name']}: not usable as a C++ name")
    return name


def main(source, target):
    with open(source, encoding="utf-8") as f:
        operations = json.load(f)["operations"]
    seen = set()
    lines = [
        "#pragma once",
        "// Generated from contract/operations.json by server/cmake/generate_operations.py at build",
        "// time; edit the contract, not this file.",
        "",
        "#include <array>",
        "",
        '#include "api/operation.hpp"',
        "",
        "namespace tavio::api::op {",
        "",
    ]
    for op in operations:
        name = identifier(op)
        if name in seen:
            raise SystemExit(f"{op['name']}: listed twice")
        seen.add(name)
        method = METHODS.get(op["method"])
        if method is None:
            raise SystemExit(f"{op['name']}: unknown method {op['method']}")
        container = op.get("container", "")
        lines.append(
            f'inline constexpr Operation {name}{{"{op["name"]}", Method::{method}, "{op["path"]}", '
            f'"{op["service"]}", {str(op["tenantScoped"]).lower()}, "{container}", '
            f'{str(bool(op.get("stream"))).lower()}}};'
        )
    lines += [
        "",
        "}  // namespace tavio::api::op",
        "",
        "namespace tavio::api {",
        "",
        "// Every operation of the contract, in its order.",
        f"inline constexpr std::array<const Operation*, {len(operations)}> kContractOperations = {{",
    ]
    lines += [f"    &op::{identifier(op)}," for op in operations]
    lines += ["};", "", "}  // namespace tavio::api", ""]
    text = "\n".join(lines)
    try:
        with open(target, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
