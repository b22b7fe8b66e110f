import dagre from '@dagrejs/dagre';
import type { Edge, Node } from '@xyflow/react';
import type { JsonRecord } from '@tavio/norvel-api';
import { text } from '../../../../../../frame/cases/snapshot';

export const NODE_WIDTH = 132;
export const NODE_HEIGHT = 34;

/** A label longer than 9 characters shows its first 8 and "…". */
export const nodeText = (label: string): string => ([...label].length > 9 ? `${[...label].slice(0, 8).join('')}…` : label);

/** The side an agent node takes: that of the first node joined to it, else none. */
function sideOf(node: JsonRecord, nodes: readonly JsonRecord[], edges: readonly JsonRecord[]): string {
  if (node['kind'] !== 'agent') return text(node['side']);
  for (const edge of edges) {
    const other = edge['from'] === node['id'] ? edge['to'] : edge['to'] === node['id'] ? edge['from'] : null;
    const found = other === null ? undefined : nodes.find((n) => n['id'] === other);
    if (found) return text(found['side']);
  }
  return '';
}

/**
 * The relations as a graph laid out by dagre: ours on the left, the opposing side on the
 * right, everyone else between; edges of the same side are left out of the picture.
 */
export function layoutRelations(nodes: readonly JsonRecord[], edges: readonly JsonRecord[]): { nodes: Node[]; edges: Edge[] } {
  const graph = new dagre.graphlib.Graph();
  graph.setGraph({ rankdir: 'LR', nodesep: 30, ranksep: 88, marginx: 20, marginy: 20 });
  graph.setDefaultEdgeLabel(() => ({}));
  const rank = (side: string) => (side === 'ours' ? 0 : side === 'opposing' ? 2 : 1);
  for (const node of nodes) graph.setNode(text(node['id']), { width: NODE_WIDTH, height: NODE_HEIGHT });
  const drawn = edges.filter((edge) => edge['kind'] !== 'same_side');
  for (const edge of drawn) {
    const ours = rank(sideOf(nodes.find((n) => n['id'] === edge['from']) ?? {}, nodes, edges));
    const theirs = rank(sideOf(nodes.find((n) => n['id'] === edge['to']) ?? {}, nodes, edges));
    // Edges run left to right so dagre keeps the sides in their columns.
    const [from, to] = ours <= theirs ? [edge['from'], edge['to']] : [edge['to'], edge['from']];
    graph.setEdge(text(from), text(to), { minlen: Math.max(1, Math.abs(theirs - ours)) });
  }
  dagre.layout(graph);
  return {
    nodes: nodes.map((node) => {
      const placed = graph.node(text(node['id']));
      const side = sideOf(node, nodes, edges);
      return {
        id: text(node['id']),
        position: { x: (placed?.x ?? 0) - NODE_WIDTH / 2, y: (placed?.y ?? 0) - NODE_HEIGHT / 2 },
        data: { label: nodeText(text(node['label'])) },
        className: `relation-node relation-${text(node['kind'])} relation-side-${side || 'none'}`,
        style: { width: NODE_WIDTH, height: NODE_HEIGHT, borderRadius: 8, padding: 4, fontSize: 12 },
        draggable: false,
        connectable: false,
      };
    }),
    edges: drawn.map((edge, index) => ({
      id: `e${index}`,
      source: text(edge['from']),
      target: text(edge['to']),
      label: text(edge['label']),
      type: 'straight',
    })),
  };
}
